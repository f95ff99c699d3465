#include "display/zoom_pan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double fit_half = (ZoomPan::fit_high - ZoomPan::fit_low) / 2.0;
constexpr double fit_centre = (ZoomPan::fit_high + ZoomPan::fit_low) / 2.0;

}  // namespace

ZoomPan::Window ZoomPan::window() const {
    // The constants themselves at Fit: centre ± half would round to
    // -0.09999999999999998 and shift the picture by a pixel here and there.
    if (is_fit()) return {fit_low, fit_high, fit_low, fit_high};
    double const half = fit_half / m_zoom;
    return {m_centreX - half, m_centreX + half, m_centreY - half, m_centreY + half};
}

void ZoomPan::fit() {
    m_zoom = 1.0;
    m_centreX = m_centreY = fit_centre;
}

void ZoomPan::zoom_about(double factor, double fx, double fy) {
    if (!(factor > 0.0) || !std::isfinite(factor) || !std::isfinite(fx) || !std::isfinite(fy)) return;
    Window const before = window();
    double const x = before.left + fx * (before.right - before.left);
    double const y = before.bottom + fy * (before.top - before.bottom);
    m_zoom = std::clamp(m_zoom * factor, 1.0, max_zoom);
    // A zoom that comes back to 1 after steps in and out may miss it by a
    // rounding error; it is Fit all the same.
    if (std::fabs(m_zoom - 1.0) < 1e-9) m_zoom = 1.0;
    double const half = fit_half / m_zoom;
    m_centreX = x - fx * 2.0 * half + half;
    m_centreY = y - fy * 2.0 * half + half;
    clamp();
}

void ZoomPan::pan(double dx, double dy) {
    if (is_fit() || !std::isfinite(dx) || !std::isfinite(dy)) return;
    double const size = 2.0 * fit_half / m_zoom;
    m_centreX -= dx * size;
    m_centreY -= dy * size;
    clamp();
}

void ZoomPan::clamp() {
    if (is_fit()) {
        fit();
        return;
    }
    double const half = fit_half / m_zoom;
    m_centreX = std::clamp(m_centreX, fit_low + half, fit_high - half);
    m_centreY = std::clamp(m_centreY, fit_low + half, fit_high - half);
}

ViewportFraction FractionOfViewport(Viewport const& viewport, int clientHeight, double x, double y) {
    double const width = viewport.right - viewport.left;
    double const height = viewport.top - viewport.bottom;
    if (width <= 0 || height <= 0) return {0.5, 0.5};
    // OpenGL counts rows from the bottom of the client area.
    double const glY = clientHeight - y;
    return {(x - viewport.left) / width, (glY - viewport.bottom) / height};
}

double WheelZoomFactor(int angleDelta) { return std::exp2(angleDelta / 480.0); }
