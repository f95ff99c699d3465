// The view's layout beyond the classic viewport: the zoomed viewport along
// the axis with room to spare, its stretch, the colour bar's panel; and the
// zoom window stretched to that viewport's shape.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "display/view_layout.h"
#include "display/zoom_pan.h"

namespace {

struct LayoutCase {
    std::string name;
    int clientWidth, clientHeight;
    double domainWidth, domainHeight;
    bool zoomed;
    int colourBarWidth;
    Viewport viewport;   // left, right, bottom, top
    Viewport colourBar;  // empty without a bar
    double stretchX, stretchY;
};

std::ostream& operator<<(std::ostream& os, LayoutCase const& c) { return os << c.name; }

class ViewLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ViewLayoutCases, PlacesThePictureAndTheBar) {
    LayoutCase const& c = GetParam();
    ViewLayout out;
    ASSERT_TRUE(
        LayOutView(c.clientWidth, c.clientHeight, c.domainWidth, c.domainHeight, c.zoomed, c.colourBarWidth, out));
    EXPECT_EQ(out.viewport.left, c.viewport.left);
    EXPECT_EQ(out.viewport.right, c.viewport.right);
    EXPECT_EQ(out.viewport.bottom, c.viewport.bottom);
    EXPECT_EQ(out.viewport.top, c.viewport.top);
    EXPECT_EQ(out.colourBar.left, c.colourBar.left);
    EXPECT_EQ(out.colourBar.right, c.colourBar.right);
    EXPECT_EQ(out.colourBar.bottom, c.colourBar.bottom);
    EXPECT_EQ(out.colourBar.top, c.colourBar.top);
    EXPECT_DOUBLE_EQ(out.stretchX, c.stretchX);
    EXPECT_DOUBLE_EQ(out.stretchY, c.stretchY);
}

INSTANTIATE_TEST_SUITE_P(
    Display, ViewLayoutCases,
    ::testing::Values(
        // At Fit and without a bar, the classic viewport (600 × 400, 512 × 256).
        LayoutCase{"FitIsClassic", 600, 400, 512, 256, false, 0, {5, 395, 107, 302}, {}, 1.0, 1.0},
        // Zoomed, the free room is taken: 5 … 395 high (390 / 195 = 2) and,
        // since the classic viewport leaves the right part empty, 5 … 595 wide.
        LayoutCase{"ZoomedTakesTheFreeRoom", 600, 400, 512, 256, true, 0, {5, 595, 5, 395}, {}, 590.0 / 390, 2.0},
        // A square window of a square domain has no room to spare.
        LayoutCase{"SquareZoomsAsEver", 400, 400, 512, 512, true, 0, {10, 400, 5, 395}, {}, 1.0, 1.0},
        // 800 × 400, square domain: 390 wide at Fit, 790 zoomed.
        LayoutCase{"ZoomedTakesTheFreeWidth", 800, 400, 512, 512, true, 0, {5, 795, 5, 395}, {}, 790.0 / 390, 1.0},
        // A bar of 60: the picture lays out in 440 × 400 (390 square from
        // left 30); the bar stands at the domain's edge, 30 + 1.1 / 1.2 of 390.
        LayoutCase{"BarAtFit", 500, 400, 512, 512, false, 60, {30, 420, 5, 395}, {388, 448, 0, 400}, 1.0, 1.0},
        // Zoomed with the bar: the picture fills 440 less 5 on each side,
        // the bar right of it.
        LayoutCase{"BarZoomed", 500, 400, 512, 512, true, 60, {5, 435, 5, 395}, {435, 495, 0, 400}, 430.0 / 390, 1.0}));

TEST(ViewLayout, NoRoomNoLayout) {
    ViewLayout out;
    out.stretchX = 7.0;
    EXPECT_FALSE(LayOutView(300, 10, 512, 512, true, 0, out));
    EXPECT_FALSE(LayOutView(70, 400, 512, 512, false, 60, out));  // 10 pixels left for the picture
    EXPECT_EQ(out.stretchX, 7.0);
}

// Stretched by 2 along x, the zoomed window is twice as wide as it is high
// and stays centred while wider than the Fit window; at Fit the stretch is
// not seen; zooming about a point keeps it at its place in the new window.
TEST(ZoomStretch, WidensTheZoomedWindowOnly) {
    ZoomPan zoom;
    zoom.set_stretch(2.0, 1.0);
    ZoomPan::Window const fit = zoom.window();
    EXPECT_EQ(fit.left, ZoomPan::fit_low);
    EXPECT_EQ(fit.right, ZoomPan::fit_high);

    zoom.zoom_about(2.0, 0.5, 0.5);
    ZoomPan::Window w = zoom.window();
    EXPECT_DOUBLE_EQ(w.right - w.left, 1.2);
    EXPECT_DOUBLE_EQ(w.top - w.bottom, 0.6);
    EXPECT_DOUBLE_EQ((w.left + w.right) / 2, 0.5);
    zoom.pan(0.25, 0.0);  // as wide as the Fit window: nothing to pan along x
    w = zoom.window();
    EXPECT_DOUBLE_EQ((w.left + w.right) / 2, 0.5);

    zoom.zoom_to(2.0, 0.5, 0.6, 0.25, 0.5);  // zoom 4: 0.6 wide
    w = zoom.window();
    EXPECT_DOUBLE_EQ(zoom.zoom(), 4.0);
    EXPECT_NEAR(w.left + 0.25 * (w.right - w.left), 0.5, 1e-12);
    EXPECT_NEAR(w.bottom + 0.5 * (w.top - w.bottom), 0.6, 1e-12);

    zoom.set_stretch(0.5, std::nan(""));  // not a stretch: none
    EXPECT_EQ(zoom.stretch_x(), 1.0);
    EXPECT_EQ(zoom.stretch_y(), 1.0);
}

}  // namespace
