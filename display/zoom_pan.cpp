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
    double const halfX = fit_half / m_zoom * m_stretchX;
    double const halfY = fit_half / m_zoom * m_stretchY;
    return {m_centreX - halfX, m_centreX + halfX, m_centreY - halfY, m_centreY + halfY};
}

void ZoomPan::fit() {
    m_zoom = 1.0;
    m_centreX = m_centreY = fit_centre;
}

void ZoomPan::set_stretch(double x, double y) {
    if (!(x >= 1.0 && y >= 1.0 && std::isfinite(x) && std::isfinite(y))) x = y = 1.0;
    m_stretchX = x;
    m_stretchY = y;
    clamp();
}

void ZoomPan::zoom_about(double factor, double fx, double fy) {
    if (!std::isfinite(fx) || !std::isfinite(fy)) return;
    Window const before = window();
    zoom_to(factor, before.left + fx * (before.right - before.left), before.bottom + fy * (before.top - before.bottom),
            fx, fy);
}

void ZoomPan::zoom_to(double factor, double x, double y, double fx, double fy) {
    if (!(factor > 0.0) || !std::isfinite(factor) || !std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(x) ||
        !std::isfinite(y))
        return;
    m_zoom = std::clamp(m_zoom * factor, 1.0, max_zoom);
    // A zoom that comes back to 1 after steps in and out may miss it by a
    // rounding error; it is Fit all the same.
    if (std::fabs(m_zoom - 1.0) < 1e-9) m_zoom = 1.0;
    double const halfX = fit_half / m_zoom * m_stretchX;
    double const halfY = fit_half / m_zoom * m_stretchY;
    m_centreX = x - fx * 2.0 * halfX + halfX;
    m_centreY = y - fy * 2.0 * halfY + halfY;
    clamp();
}

void ZoomPan::pan(double dx, double dy) {
    if (is_fit() || !std::isfinite(dx) || !std::isfinite(dy)) return;
    m_centreX -= dx * 2.0 * fit_half / m_zoom * m_stretchX;
    m_centreY -= dy * 2.0 * fit_half / m_zoom * m_stretchY;
    clamp();
}

namespace {

// A stretched window as wide as the Fit window or wider is centred on it:
// there is nothing beyond the margins to pan to.
double clamped_centre(double centre, double half) {
    if (half >= fit_half) return fit_centre;
    return std::clamp(centre, ZoomPan::fit_low + half, ZoomPan::fit_high - half);
}

}  // namespace

void ZoomPan::clamp() {
    if (is_fit()) {
        fit();
        return;
    }
    m_centreX = clamped_centre(m_centreX, fit_half / m_zoom * m_stretchX);
    m_centreY = clamped_centre(m_centreY, fit_half / m_zoom * m_stretchY);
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
