// What the view tells of the point under the mouse, in the status bar's
// info pane: its position in the field's own coordinates (the data's for a
// field read from data, the 512-unit domain's for a .vec field), the
// field's magnitude there, and the zoom while zoomed in.

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "app/CcorvaneDoc.h"
#include "display/CcorvaneView.h"
#include "display/figure_layers.h"
#include "frame/control_bars.h"
#include "frame/frame_wnd.h"
#include "frame/win_app.h"

namespace {

CStatusBar* StatusBar() {
    CFrameWnd* frame = AfxGetMainWnd();
    return frame ? dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)) : nullptr;
}

// Enough decimals to tell neighbouring pixels apart, `pixel` data units
// wide, and no more.
int DecimalsFor(double pixel) {
    if (!(pixel > 0.0) || !std::isfinite(pixel)) return 0;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(pixel))), 0, 12);
}

QString ZoomText(double zoom) { return QStringLiteral("zoom %1\u00d7").arg(zoom, 0, 'g', 3); }

}  // namespace

void CcorvaneView::ShowPointInfo(double x, double y, bool over) {
    CStatusBar* bar = StatusBar();
    if (!bar) return;
    QString const zoom = m_zoomPan.is_fit() ? QString() : ZoomText(m_zoomPan.zoom());
    CcorvaneDoc* doc = GetDocument();
    QSize const client = ClientPixels();
    ViewLayout layout;
    if (!over || !doc || !doc->m_fieldLoaded || !doc->m_field || !LayOut(doc, client, !m_zoomPan.is_fit(), layout)) {
        bar->SetInfoText(zoom);
        return;
    }
    Viewport const& viewport = layout.viewport;
    ViewportFraction const at = FractionOfViewport(viewport, client.height(), x, y);
    ZoomPan::Window const shown = m_zoomPan.window();
    corvane::Point2 const domain{(shown.left + at.x * (shown.right - shown.left)) * doc->m_domainWidth,
                                 (shown.bottom + at.y * (shown.top - shown.bottom)) * doc->m_domainHeight};
    corvane::RegularGridField const& field = *doc->m_field;
    if (at.x < 0 || at.x > 1 || at.y < 0 || at.y > 1 || !field.is_in_domain(domain)) {
        bar->SetInfoText(zoom);
        return;
    }
    corvane::Point2 const data = field.domain_to_data(domain);
    double const pixel = (shown.right - shown.left) * doc->m_domainWidth * field.data_units_per_domain_unit() /
                         (viewport.right - viewport.left);
    int const decimals = DecimalsFor(pixel);
    QString text = QStringLiteral("x %1  y %2").arg(data.x, 0, 'f', decimals).arg(data.y, 0, 'f', decimals);
    if (MagnitudeColouring const* colouring = m_documentDrawing.ColouringOf(*doc)) {
        double const magnitude = colouring->magnitude_at(domain);
        text +=
            std::isnan(magnitude) ? QStringLiteral("  masked") : QStringLiteral("  |v| %1").arg(magnitude, 0, 'g', 4);
    }
    if (!zoom.isEmpty()) text += QStringLiteral("   ") + zoom;
    bar->SetInfoText(text);
}

void CcorvaneView::leaveEvent(QEvent* event) {
    m_lastMouse = {-1, -1};
    ShowPointInfo(0, 0, false);
    QOpenGLWidget::leaveEvent(event);
}
