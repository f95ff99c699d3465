#include "display/CcorvaneView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/CcorvaneDoc.h"
#include "app/ViewOptionDialog.h"
#include "app/resource.h"
#include "display/clipboard_copy.h"
#include "display/colour_bar.h"
#include "display/figure_layers.h"
#include "field/domain_units.h"

namespace {

// Immediate mode needs a compatibility context; a core profile would draw
// nothing at all. No alpha channel: the paint clears with alpha 0, and with
// one a grab of the framebuffer would take the whole background for
// transparent (and show it black once flattened).
QSurfaceFormat view_format() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

}  // namespace

CcorvaneView::CcorvaneView() {
    setFormat(view_format());
    // The paint clears the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
    // The info pane follows the mouse over the picture, buttons up or down.
    setMouseTracking(true);

    ON_COMMAND(ID_VIEW_STREAMLINES, &CcorvaneView::OnViewStreamlines);
    ON_COMMAND(ID_VIEW_TRIANGULATION, &CcorvaneView::OnViewTriangulation);
    ON_COMMAND(ID_VIEW_PRIORITY_QUEUE, &CcorvaneView::OnViewPriorityQueue);
    ON_COMMAND(ID_VIEW_BIGGEST_CAVITY, &CcorvaneView::OnViewBiggestCavity);
    ON_COMMAND(ID_VIEW_ANTIALIASING, &CcorvaneView::OnViewAntialiasing);
    ON_COMMAND(ID_VIEW_ARROWS, &CcorvaneView::OnViewArrows);
    ON_COMMAND(ID_VIEW_TAPERING, &CcorvaneView::OnViewTapering);
    ON_COMMAND(ID_VIEW_OPTIONS, &CcorvaneView::OnViewOptions);
    ON_COMMAND(ID_EDIT_COPY, &CcorvaneView::OnEditCopy);
    ON_UPDATE_COMMAND_UI(ID_VIEW_STREAMLINES, &CcorvaneView::OnUpdateViewStreamlines);
    ON_UPDATE_COMMAND_UI(ID_VIEW_TRIANGULATION, &CcorvaneView::OnUpdateViewTriangulation);
    ON_UPDATE_COMMAND_UI(ID_VIEW_PRIORITY_QUEUE, &CcorvaneView::OnUpdateViewPriorityQueue);
    ON_UPDATE_COMMAND_UI(ID_VIEW_BIGGEST_CAVITY, &CcorvaneView::OnUpdateViewBiggestCavity);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ANTIALIASING, &CcorvaneView::OnUpdateViewAntialiasing);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ARROWS, &CcorvaneView::OnUpdateViewArrows);
    ON_UPDATE_COMMAND_UI(ID_VIEW_TAPERING, &CcorvaneView::OnUpdateViewTapering);
    ON_UPDATE_COMMAND_UI(ID_VIEW_OPTIONS, &CcorvaneView::OnUpdateViewOptions);
    ON_COMMAND(ID_VIEW_COLOUR_BY_MAGNITUDE, &CcorvaneView::OnViewColourByMagnitude);
    ON_COMMAND(ID_VIEW_STREAMLINE_ARROWS, &CcorvaneView::OnViewStreamlineArrows);
    ON_COMMAND(ID_VIEW_ZOOM_IN, &CcorvaneView::OnViewZoomIn);
    ON_COMMAND(ID_VIEW_ZOOM_OUT, &CcorvaneView::OnViewZoomOut);
    ON_COMMAND(ID_VIEW_FIT, &CcorvaneView::OnViewFit);
    ON_COMMAND(ID_SAVE_AS_SVG, &CcorvaneView::OnSaveAsSvg);
    ON_COMMAND(ID_SAVE_AS_PDF, &CcorvaneView::OnSaveAsPdf);
    ON_COMMAND(ID_SAVE_AS_PNG, &CcorvaneView::OnSaveAsPng);
    ON_UPDATE_COMMAND_UI(ID_VIEW_COLOUR_BY_MAGNITUDE, &CcorvaneView::OnUpdateViewColourByMagnitude);
    ON_UPDATE_COMMAND_UI(ID_VIEW_STREAMLINE_ARROWS, &CcorvaneView::OnUpdateViewStreamlineArrows);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_IN, &CcorvaneView::OnUpdateViewZoomIn);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_OUT, &CcorvaneView::OnUpdateViewZoomOut);
    ON_UPDATE_COMMAND_UI(ID_VIEW_FIT, &CcorvaneView::OnUpdateViewFit);
    ON_COMMAND(ID_VIEW_COLOUR_BAR, &CcorvaneView::OnViewColourBar);
    ON_COMMAND(ID_SAVE_VISIBLE_REGION, &CcorvaneView::OnSaveVisibleRegion);
    ON_COMMAND(ID_SAVE_AXES, &CcorvaneView::OnSaveAxes);
    ON_UPDATE_COMMAND_UI(ID_VIEW_COLOUR_BAR, &CcorvaneView::OnUpdateViewColourBar);
    ON_UPDATE_COMMAND_UI(ID_SAVE_VISIBLE_REGION, &CcorvaneView::OnUpdateSaveVisibleRegion);
    ON_UPDATE_COMMAND_UI(ID_SAVE_AXES, &CcorvaneView::OnUpdateSaveAxes);
}

CcorvaneView::~CcorvaneView() {
    // The kept picture is freed while its context still exists; the context
    // itself goes with the widget.
    if (m_renderingContext) {
        makeCurrent();
        m_picture.Release();
        doneCurrent();
    }
    m_renderingContext = nullptr;
}

CcorvaneDoc* CcorvaneView::GetDocument() const { return static_cast<CcorvaneDoc*>(CView::GetDocument()); }

// A status text is repainted at once during a long command, and Qt paints
// every widget of the window that waits for a repaint along with it. Were
// the view waiting, each of those texts would draw the whole scene again, so
// the view asks for its repaint only once the command has returned to the
// event loop. A new field has its own domain: it is shown whole.
void CcorvaneView::OnUpdate(CView*, long hint, void*) {
    if (hint == HINT_FIELD_OPENED) m_zoomPan.fit();
    // A frame's field may take the address of one freed before.
    if (hint == HINT_FIELD_OPENED || hint == HINT_FRAME_SHOWN) m_documentDrawing.ForgetField();
    m_picture.Invalidate();
    if (m_updatePosted) return;
    m_updatePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePosted = false;
        update();
    });
}

void CcorvaneView::initializeGL() {
    // A new context (the widget moved to another window) starts without a picture.
    m_picture.Release();
    m_renderingContext = context();
    if (m_renderingContext) m_pixelFormat = m_renderingContext->format();
}

// Qt repaints an OpenGL widget right inside its resize, so the viewport and
// picture follow a new size at once.
void CcorvaneView::paintGL() { OnPaint(); }

QSize CcorvaneView::ClientPixels() const {
    double const ratio = devicePixelRatioF();
    return {static_cast<int>(width() * ratio), static_cast<int>(height() * ratio)};
}

std::unique_ptr<ColourBar> CcorvaneView::MakeColourBar(CcorvaneDoc* doc) {
    if (!m_colourByMagnitude || !m_showColourBar || !doc) return nullptr;
    MagnitudeColouring const* colouring = m_documentDrawing.ColouringOf(*doc);
    if (!colouring) return nullptr;
    return std::make_unique<ColourBar>(colouring->low(), colouring->high(), corvane::render::Colormap::viridis, font(),
                                       devicePixelRatioF());
}

bool CcorvaneView::LayOut(CcorvaneDoc* doc, QSize client, bool zoomed, ViewLayout& out) {
    std::unique_ptr<ColourBar> const bar = MakeColourBar(doc);
    return LayOutView(client.width(), client.height(), doc->m_domainWidth, doc->m_domainHeight, zoomed,
                      bar ? bar->Width() : 0, out);
}

void CcorvaneView::FollowLayout(CcorvaneDoc* doc, QSize client) {
    ViewLayout zoomed;
    if (doc && LayOut(doc, client, true, zoomed)) m_zoomPan.set_stretch(zoomed.stretchX, zoomed.stretchY);
}

void CcorvaneView::OnPaint() {
    CcorvaneDoc* doc = GetDocument();
    if (!doc) return;
    double const ratio = devicePixelRatioF();
    // The picture is as large as the widget's framebuffer, which Qt rounds;
    // the client area the viewport is fitted to is truncated, as ever.
    QSize const framebuffer = size() * ratio;
    QSize const client = ClientPixels();
    // The zoom's window takes the shape of the zoomed viewport before the
    // key, which holds the window, is made.
    FollowLayout(doc, client);
    m_picture.Paint(PictureKey(), framebuffer, defaultFramebufferObject(),
                    [this, doc, client] { DrawScene(doc, client); });
    glFlush();
}

void CcorvaneView::DrawScene(CcorvaneDoc* doc, QSize client) {
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_antialiasing) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
    glLineWidth(static_cast<GLfloat>(m_lineWidth));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    // A client area of 10 pixels or less across (a minimised frame) has no
    // room for a viewport: nothing is drawn and Copy has nothing to copy.
    std::unique_ptr<ColourBar> const colourBar = MakeColourBar(doc);
    ViewLayout layout;
    if (!LayOutView(client.width(), client.height(), doc->m_domainWidth, doc->m_domainHeight, !m_zoomPan.is_fit(),
                    colourBar ? colourBar->Width() : 0, layout)) {
        m_viewport = Viewport{};
        m_colourBarPanel = Viewport{};
        return;
    }
    Viewport const viewport = layout.viewport;
    glViewport(viewport.left, viewport.bottom, viewport.right - viewport.left, viewport.top - viewport.bottom);
    m_viewport = viewport;
    m_colourBarPanel = layout.colourBar;
    ZoomPan::Window const shown = m_zoomPan.window();
    gluOrtho2D(shown.left, shown.right, shown.bottom, shown.top);

    DrawLayers(doc, viewport);
    if (colourBar) {
        // The bar spans the domain's height as the picture shows it at Fit,
        // the unit square's rows within the viewport.
        double const rows = (viewport.top - viewport.bottom) / (shown.top - shown.bottom);
        int const barBottom = viewport.bottom + static_cast<int>(std::lround((0.0 - shown.bottom) * rows));
        int const barTop = viewport.bottom + static_cast<int>(std::lround((1.0 - shown.bottom) * rows));
        bool const whole = m_zoomPan.is_fit();
        Viewport const& panel = layout.colourBar;
        DrawColourBarGL(colourBar->Paint(panel, whole ? barBottom : viewport.bottom, whole ? barTop : viewport.top),
                        panel);
    }
}

// A zoomed viewport may be wider than the Fit one by the zoom's stretch.
double CcorvaneView::FitViewportWidth(Viewport const& viewport) const {
    double const stretch = m_zoomPan.is_fit() ? 1.0 : m_zoomPan.stretch_x();
    return (viewport.right - viewport.left) / stretch;
}

void CcorvaneView::DrawLayers(CcorvaneDoc* doc, Viewport const& viewport) {
    double const domainWidth = doc->m_domainWidth;
    bool const placement = doc->m_placement != nullptr;
    // Zoom magnifies the drawing, not the strokes: sizes given in
    // unit-square or domain units shrink by the zoom to stay as many pixels.
    double const zoom = m_zoomPan.zoom();
    double pointSize = m_pointSize / zoom;
    m_documentDrawing.DrawMaskedCells(*doc);
    glColor3d(0, 0, 0);
    if (m_showArrows) m_documentDrawing.DrawArrows(*doc);
    glColor3d(0.5, 0.5, 1);
    if (m_showTriangulation && placement) {
        glLineWidth(static_cast<GLfloat>(m_lineWidth * 0.5));
        m_documentDrawing.DrawTriangulation(*doc);
        glLineWidth(static_cast<GLfloat>(m_lineWidth));
    }
    glColor3d(0, 0, 0);
    if (m_showStreamlines && m_colourByMagnitude)
        m_documentDrawing.DrawStreamlinesByMagnitude(*doc, m_tapering, m_taperingRatio, m_minLineWidth / zoom,
                                                     m_maxLineWidth / zoom);
    else if (m_showStreamlines)
        m_documentDrawing.DrawStreamlines(*doc, m_tapering, m_taperingRatio, m_minLineWidth / zoom,
                                          m_maxLineWidth / zoom);
    // The heads are sized for the widest line at Fit, in domain units: the
    // tapered band's widest part, or the plain line's pixels.
    double const widestLine =
        m_tapering ? m_maxLineWidth
                   : m_lineWidth * (ZoomPan::fit_high - ZoomPan::fit_low) * domainWidth / FitViewportWidth(viewport);
    if (m_streamlineArrows && placement)
        m_documentDrawing.DrawStreamlineArrows(*doc, widestLine, 1.0 / zoom, m_colourByMagnitude);
    glColor3d(1, 0, 0);
    if (m_showQueue && placement) m_documentDrawing.DrawQueueElements(*doc, pointSize);
    glColor3d(0, 0.5, 0);
    if (m_showBiggestCavity && placement) m_documentDrawing.DrawBiggestCavity(*doc, pointSize);
}

void CcorvaneView::Toggle(bool& layer) {
    layer = !layer;
    update();
}

void CcorvaneView::OnViewStreamlines() { Toggle(m_showStreamlines); }
void CcorvaneView::OnViewTriangulation() { Toggle(m_showTriangulation); }
void CcorvaneView::OnViewPriorityQueue() { Toggle(m_showQueue); }
void CcorvaneView::OnViewBiggestCavity() { Toggle(m_showBiggestCavity); }
void CcorvaneView::OnViewAntialiasing() { Toggle(m_antialiasing); }
void CcorvaneView::OnViewArrows() { Toggle(m_showArrows); }
void CcorvaneView::OnViewTapering() { Toggle(m_tapering); }
void CcorvaneView::OnViewColourByMagnitude() { Toggle(m_colourByMagnitude); }
void CcorvaneView::OnViewStreamlineArrows() { Toggle(m_streamlineArrows); }

void CcorvaneView::OnUpdateViewStreamlines(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showStreamlines); }
void CcorvaneView::OnUpdateViewTriangulation(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showTriangulation); }
void CcorvaneView::OnUpdateViewPriorityQueue(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showQueue); }
void CcorvaneView::OnUpdateViewBiggestCavity(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showBiggestCavity); }
void CcorvaneView::OnUpdateViewAntialiasing(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_antialiasing); }
void CcorvaneView::OnUpdateViewArrows(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showArrows); }
void CcorvaneView::OnUpdateViewTapering(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_tapering); }
void CcorvaneView::OnUpdateViewColourByMagnitude(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_colourByMagnitude); }
void CcorvaneView::OnUpdateViewStreamlineArrows(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_streamlineArrows); }
void CcorvaneView::OnUpdateViewOptions(CCmdUI*) {}

void CcorvaneView::OnViewColourBar() { Toggle(m_showColourBar); }
void CcorvaneView::OnSaveVisibleRegion() { m_saveVisibleRegion = !m_saveVisibleRegion; }
void CcorvaneView::OnSaveAxes() { m_saveAxes = !m_saveAxes; }
void CcorvaneView::OnUpdateViewColourBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showColourBar); }
void CcorvaneView::OnUpdateSaveVisibleRegion(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_saveVisibleRegion); }
void CcorvaneView::OnUpdateSaveAxes(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_saveAxes); }

void CcorvaneView::OnViewOptions() {
    ViewOptionDialog dialog;
    dialog.m_lineWidth = m_lineWidth;
    dialog.m_pointSize = m_pointSize * corvane::domain_long_side;
    dialog.m_maxLineWidth = m_maxLineWidth;
    dialog.m_minLineWidth = m_minLineWidth;
    dialog.m_taperingRatio = m_taperingRatio;
    if (dialog.DoModal() != IDOK) return;
    m_lineWidth = dialog.m_lineWidth;
    m_pointSize = dialog.m_pointSize / corvane::domain_long_side;
    m_maxLineWidth = dialog.m_maxLineWidth;
    m_minLineWidth = dialog.m_minLineWidth;
    m_taperingRatio = dialog.m_taperingRatio;
    update();
}

// With the colour bar, the copy takes it in too, over the viewport's rows.
void CcorvaneView::OnEditCopy() {
    Viewport area = m_viewport;
    if (m_colourBarPanel.right > m_colourBarPanel.left && area.right > area.left)
        area.right = std::max(area.right, m_colourBarPanel.right);
    CopyViewportToClipboard(this, area);
}
