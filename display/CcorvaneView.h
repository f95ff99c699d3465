#pragma once

#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <memory>
#include <optional>

#include "app/CcorvaneDoc.h"
#include "display/document_drawing.h"
#include "display/scene_picture.h"
#include "display/view_layout.h"
#include "display/viewport.h"
#include "display/zoom_pan.h"
#include "frame/view.h"

class ColourBar;
class QOpenGLContext;

// The view of the document: an OpenGL window that draws the visible layers
// (arrows, triangulation, streamlines, queued cavity centres, biggest
// cavity, bottom to top) in a viewport with the domain's aspect ratio, and
// keeps the display options. It handles the layer toggles, the view Options
// and Copy (CcorvaneView.cpp), zoom and pan (CcorvaneViewZoom.cpp) and the
// picture saves in its settings (CcorvaneViewFigureSaves.cpp); what its kept
// picture depends on is in CcorvaneViewPicture.cpp, and what it tells of the
// point under the mouse in CcorvaneViewPointInfo.cpp.
class CcorvaneView : public QOpenGLWidget, public CView {
public:
    CcorvaneView();
    ~CcorvaneView() override;

    QWidget* GetWidget() override { return this; }
    CcorvaneDoc* GetDocument() const;
    void OnUpdate(CView* sender, long hint, void* hintObject) override;

    void OnViewStreamlines();
    void OnViewTriangulation();
    void OnViewPriorityQueue();
    void OnViewBiggestCavity();
    void OnViewAntialiasing();
    void OnViewArrows();
    void OnViewTapering();
    void OnViewOptions();
    void OnEditCopy();

    void OnUpdateViewStreamlines(CCmdUI* pCmdUI);
    void OnUpdateViewTriangulation(CCmdUI* pCmdUI);
    void OnUpdateViewPriorityQueue(CCmdUI* pCmdUI);
    void OnUpdateViewBiggestCavity(CCmdUI* pCmdUI);
    void OnUpdateViewAntialiasing(CCmdUI* pCmdUI);
    void OnUpdateViewArrows(CCmdUI* pCmdUI);
    void OnUpdateViewTapering(CCmdUI* pCmdUI);
    void OnUpdateViewOptions(CCmdUI* pCmdUI);

    // Beyond the classic view: the figure layers, zoom and pan, and the
    // pictures saved as the view shows them.
    void OnViewColourByMagnitude();
    void OnViewStreamlineArrows();
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewFit();
    void OnUpdateViewColourByMagnitude(CCmdUI* pCmdUI);
    void OnUpdateViewStreamlineArrows(CCmdUI* pCmdUI);
    void OnUpdateViewZoomIn(CCmdUI* pCmdUI);
    void OnUpdateViewZoomOut(CCmdUI* pCmdUI);
    void OnUpdateViewFit(CCmdUI* pCmdUI);
    void OnSaveAsSvg();
    void OnSaveAsPdf();
    void OnSaveAsPng();
    // The colour bar beside the picture while colouring by magnitude, and
    // two settings of the picture saves: the zoomed region only (else the
    // whole domain), and axes round the domain.
    void OnViewColourBar();
    void OnSaveVisibleRegion();
    void OnSaveAxes();
    void OnUpdateViewColourBar(CCmdUI* pCmdUI);
    void OnUpdateSaveVisibleRegion(CCmdUI* pCmdUI);
    void OnUpdateSaveAxes(CCmdUI* pCmdUI);

    bool m_showStreamlines = true;
    bool m_showTriangulation = false;
    bool m_showQueue = false;
    bool m_showBiggestCavity = false;
    bool m_showArrows = true;
    bool m_antialiasing = false;
    QSurfaceFormat m_pixelFormat;  // the format the context was given
    QOpenGLContext* m_renderingContext = nullptr;
    Viewport m_viewport;        // of the last paint
    Viewport m_colourBarPanel;  // of the last paint; empty without a colour bar
    double m_lineWidth = 3.0;
    double m_pointSize = 0.0029296875;  // 1.5 / 512, in unit-square units
    double m_maxLineWidth = 5.0;
    double m_minLineWidth = 1.9;
    double m_taperingRatio = 0.3;
    bool m_tapering = false;
    bool m_colourByMagnitude = false;
    bool m_streamlineArrows = false;
    bool m_showColourBar = true;  // while colouring by magnitude
    bool m_saveVisibleRegion = false;
    bool m_saveAxes = false;
    ZoomPan m_zoomPan;
    ScenePicture m_picture;  // the scene as last drawn, in the view's context
    bool m_updatePosted = false;

protected:
    void initializeGL() override;
    void paintGL() override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnPaint();
    void DrawScene(CcorvaneDoc* doc, QSize client);
    // The document's layers in the viewport and projection set.
    void DrawLayers(CcorvaneDoc* doc, Viewport const& viewport);
    double FitViewportWidth(Viewport const& viewport) const;
    ScenePicture::Key PictureKey() const;
    void Toggle(bool& layer);
    // Zoom by `factor` about a point of the client area in device pixels
    // from its top left.
    void ZoomAbout(double factor, double x, double y);
    // The client area in device pixels, truncated as the viewport has it.
    QSize ClientPixels() const;
    // The colour bar of the document's field, when one is to be shown.
    std::unique_ptr<ColourBar> MakeColourBar(CcorvaneDoc* doc);
    // The layout of the client area, zoomed or at Fit; false where there is
    // no room for a viewport.
    bool LayOut(CcorvaneDoc* doc, QSize client, bool zoomed, ViewLayout& out);
    // Gives the zoom the stretch of the zoomed layout of the present size.
    void FollowLayout(CcorvaneDoc* doc, QSize client);
    // The region a picture save draws; none for the whole domain.
    std::optional<CcorvaneDoc::FigureRegion> SavedRegion() const;
    void SaveFigure(QString const& pattern, corvane::render::FigureFormat format);
    // The status bar's info pane: the data position (and the field's
    // magnitude) under the mouse at (x, y) device pixels, and the zoom.
    void ShowPointInfo(double x, double y, bool over);
    QPointF m_lastMouse{-1, -1};  // device pixels; negative: not over the view

    DocumentDrawing m_documentDrawing;
    bool m_panning = false;
    QPointF m_panFrom;  // device pixels
};
