// The view's zoom and pan, with the mouse and the View menu.

#include <QMouseEvent>
#include <QWheelEvent>

#include "display/CcorvaneView.h"
#include "frame/frame_wnd.h"
#include "frame/win_app.h"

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
