// The view's zoom and pan, with the mouse and the View menu.

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "app/CcorvaneDoc.h"
#include "display/CcorvaneView.h"
#include "frame/frame_wnd.h"
#include "frame/win_app.h"

// The keys zoom about the middle of what is shown.
void CcorvaneView::OnViewZoomIn() {
    FollowLayout(GetDocument(), ClientPixels());
    m_zoomPan.zoom_about(zoom_step, 0.5, 0.5);
    update();
    ShowPointInfo(m_lastMouse.x(), m_lastMouse.y(), m_lastMouse.x() >= 0);
}

void CcorvaneView::OnViewZoomOut() {
    FollowLayout(GetDocument(), ClientPixels());
    m_zoomPan.zoom_about(1.0 / zoom_step, 0.5, 0.5);
    update();
    ShowPointInfo(m_lastMouse.x(), m_lastMouse.y(), m_lastMouse.x() >= 0);
}

void CcorvaneView::OnViewFit() {
    m_zoomPan.fit();
    update();
    ShowPointInfo(m_lastMouse.x(), m_lastMouse.y(), m_lastMouse.x() >= 0);
}

void CcorvaneView::OnUpdateViewZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_zoomPan.zoom() < ZoomPan::max_zoom); }
void CcorvaneView::OnUpdateViewZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomPan.is_fit()); }
void CcorvaneView::OnUpdateViewFit(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomPan.is_fit()); }

// The point under the cursor stays under it, also where the viewport grows
// from the Fit one to the zoomed one or shrinks back. The viewports are laid
// out anew rather than taken from the last paint, which a second wheel turn
// may come before.
void CcorvaneView::ZoomAbout(double factor, double x, double y) {
    CcorvaneDoc* doc = GetDocument();
    QSize const client = ClientPixels();
    FollowLayout(doc, client);
    auto viewportFor = [&](bool zoomed) {
        ViewLayout layout;
        return doc && LayOut(doc, client, zoomed, layout) ? layout.viewport : m_viewport;
    };
    ViewportFraction const at = FractionOfViewport(viewportFor(!m_zoomPan.is_fit()), client.height(), x, y);
    ZoomPan::Window const before = m_zoomPan.window();
    double const px = before.left + at.x * (before.right - before.left);
    double const py = before.bottom + at.y * (before.top - before.bottom);
    bool const zoomedAfter = std::clamp(m_zoomPan.zoom() * factor, 1.0, ZoomPan::max_zoom) > 1.0 + 1e-9;
    ViewportFraction const to = FractionOfViewport(viewportFor(zoomedAfter), client.height(), x, y);
    m_zoomPan.zoom_to(factor, px, py, to.x, to.y);
    update();
    ShowPointInfo(x, y, true);
    if (CFrameWnd* frame = AfxGetMainWnd()) frame->RequestIdleUpdate();
}

void CcorvaneView::wheelEvent(QWheelEvent* event) {
    int const delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    QPointF const at = event->position() * devicePixelRatioF();
    m_lastMouse = at;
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
    QPointF const at = event->position() * devicePixelRatioF();
    m_lastMouse = at;
    ShowPointInfo(at.x(), at.y(), true);
    if (!m_panning || !(event->buttons() & Qt::LeftButton)) return QOpenGLWidget::mouseMoveEvent(event);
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
