// The view beyond its classic commands: zoom and pan with the mouse and the
// View menu, and the check items of the figure layers.

#include <QMouseEvent>
#include <QWheelEvent>

#include "app/CcorvaneDoc.h"
#include "app/resource.h"
#include "display/CcorvaneView.h"
#include "frame/frame_wnd.h"
#include "frame/win_app.h"
#include "render/figure.h"

void CcorvaneView::RegisterExtendedCommands() {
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
}

void CcorvaneView::OnViewColourByMagnitude() { Toggle(m_colourByMagnitude); }
void CcorvaneView::OnViewStreamlineArrows() { Toggle(m_streamlineArrows); }
void CcorvaneView::OnUpdateViewColourByMagnitude(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_colourByMagnitude); }
void CcorvaneView::OnUpdateViewStreamlineArrows(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_streamlineArrows); }

// The keys zoom about the middle of what is shown.
void CcorvaneView::OnViewZoomIn() {
    m_zoomPan.zoom_about(zoom_step, 0.5, 0.5);
    update();
}

void CcorvaneView::OnViewZoomOut() {
    m_zoomPan.zoom_about(1.0 / zoom_step, 0.5, 0.5);
    update();
}

void CcorvaneView::OnViewFit() {
    m_zoomPan.fit();
    update();
}

void CcorvaneView::OnUpdateViewZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_zoomPan.zoom() < ZoomPan::max_zoom); }
void CcorvaneView::OnUpdateViewZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomPan.is_fit()); }
void CcorvaneView::OnUpdateViewFit(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomPan.is_fit()); }

void CcorvaneView::ZoomAbout(double factor, double x, double y) {
    int const clientHeight = static_cast<int>(height() * devicePixelRatioF());
    ViewportFraction const at = FractionOfViewport(m_viewport, clientHeight, x, y);
    m_zoomPan.zoom_about(factor, at.x, at.y);
    update();
    if (CFrameWnd* frame = AfxGetMainWnd()) frame->RequestIdleUpdate();
}

void CcorvaneView::wheelEvent(QWheelEvent* event) {
    int const delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    QPointF const at = event->position() * devicePixelRatioF();
    ZoomAbout(WheelZoomFactor(delta), at.x(), at.y());
    event->accept();
}

void CcorvaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QOpenGLWidget::mousePressEvent(event);
    m_panning = true;
    m_panFrom = event->position() * devicePixelRatioF();
    event->accept();
}

// The picture follows the mouse: a move of a whole viewport width moves it
// by the width of what is shown.
void CcorvaneView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_panning || !(event->buttons() & Qt::LeftButton)) return QOpenGLWidget::mouseMoveEvent(event);
    QPointF const at = event->position() * devicePixelRatioF();
    double const width = m_viewport.right - m_viewport.left;
    double const height = m_viewport.top - m_viewport.bottom;
    if (width > 0 && height > 0 && !m_zoomPan.is_fit()) {
        m_zoomPan.pan((at.x() - m_panFrom.x()) / width, -(at.y() - m_panFrom.y()) / height);
        update();
    }
    m_panFrom = at;
    event->accept();
}

void CcorvaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QOpenGLWidget::mouseReleaseEvent(event);
    m_panning = false;
    event->accept();
}

namespace {

// The picture of a saved figure in the view's settings. The view's line
// width is in pixels of a window a few hundred pixels across; the figure's
// is in units of which the domain's longer side has 512, for prints and
// large images, where 0.5 looks as the default 3 pixels do on screen: the
// one scales with the other.
corvane::render::FigureStyle FigureStyleOf(CcorvaneView const& view) {
    corvane::render::FigureStyle style;
    style.line_width = view.m_lineWidth / 3.0 * 0.5;
    style.taper = view.m_tapering;
    style.colour_by_magnitude = view.m_colourByMagnitude;
    style.arrows = view.m_streamlineArrows;
    return style;
}

}  // namespace

void CcorvaneView::OnSaveAsSvg() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.svg"), corvane::render::FigureFormat::svg, FigureStyleOf(*this));
}

void CcorvaneView::OnSaveAsPdf() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.pdf"), corvane::render::FigureFormat::pdf, FigureStyleOf(*this));
}

void CcorvaneView::OnSaveAsPng() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.png"), corvane::render::FigureFormat::png, FigureStyleOf(*this));
}
