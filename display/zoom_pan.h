#pragma once

#include "display/viewport.h"

// The part of the drawing space that the view shows inside its viewport.
//
// At Fit (zoom 1) it is exactly the unit square with a tenth of margin on
// each side, (-0.1, 1.1) on both axes, given as those very constants so that
// the picture is the same to the pixel as without any zoom. Zoomed in, a
// smaller window is shown; it never leaves the Fit window where it fits in
// it, so there is nothing to pan at zoom 1 and nothing outside the margins
// to get lost in. A zoomed view may use more of a wide (or tall) window than
// the Fit viewport does: the window is then stretched along that axis by the
// ratio of the two viewports (set_stretch), so that a unit keeps its pixels.
//
// Positions on the viewport are given as fractions of it: (0, 0) its bottom
// left, (1, 1) its top right.
class ZoomPan {
public:
    static constexpr double fit_low = -0.1;
    static constexpr double fit_high = 1.1;
    static constexpr double max_zoom = 256.0;

    struct Window {
        double left, right, bottom, top;  // in unit-square coordinates, for gluOrtho2D
    };

    double zoom() const { return m_zoom; }
    bool is_fit() const { return m_zoom == 1.0; }
    Window window() const;

    void fit();
    // How much longer the zoomed viewport is than the Fit one along each
    // axis (1 or more); only zoomed windows are stretched.
    void set_stretch(double x, double y);
    double stretch_x() const { return m_stretchX; }
    double stretch_y() const { return m_stretchY; }
    // Multiplies the zoom by `factor` (clamped to 1 … max_zoom) keeping the
    // drawing-space point at viewport fraction (fx, fy) where it is.
    void zoom_about(double factor, double fx, double fy);
    // Multiplies the zoom by `factor` and puts the drawing-space point (x, y)
    // at viewport fraction (fx, fy) of the window after the zoom: for a
    // viewport that changes with the zoom.
    void zoom_to(double factor, double x, double y, double fx, double fy);
    // Moves the picture by (dx, dy) viewport fractions: the content follows
    // the mouse.
    void pan(double dx, double dy);

private:
    void clamp();

    double m_zoom = 1.0;
    double m_centreX = 0.5;
    double m_centreY = 0.5;
    double m_stretchX = 1.0;
    double m_stretchY = 1.0;
};

// The viewport fraction of a point of the client area given in device pixels
// from its top left, as mouse events give them (scaled by the device pixel
// ratio); clientHeight in device pixels.
struct ViewportFraction {
    double x, y;
};
ViewportFraction FractionOfViewport(Viewport const& viewport, int clientHeight, double x, double y);

// The zoom factor of a wheel turn: one notch (120 eighths of a degree) is a
// fourth of a doubling, so four notches zoom as far as one Zoom in.
double WheelZoomFactor(int angleDelta);

// The factor of one Zoom in or Zoom out.
inline constexpr double zoom_step = 2.0;
