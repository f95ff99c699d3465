#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/viewport.h"

namespace {

struct ViewportCase {
    std::string name;
    int clientWidth, clientHeight;
    double domainWidth, domainHeight;
    bool set;
    Viewport expected;  // left, right, bottom, top
};

std::ostream& operator<<(std::ostream& os, ViewportCase const& c) { return os << c.name; }

class ViewportLayout : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportLayout, FollowsTheDomainsAspectRatio) {
    ViewportCase const& c = GetParam();
    Viewport const untouched{-1, -2, -3, -4};
    Viewport out = untouched;
    ASSERT_EQ(ComputeViewport(c.clientWidth, c.clientHeight, c.domainWidth, c.domainHeight, out), c.set);
    Viewport const& want = c.set ? c.expected : untouched;
    EXPECT_EQ(out.left, want.left);
    EXPECT_EQ(out.right, want.right);
    EXPECT_EQ(out.bottom, want.bottom);
    EXPECT_EQ(out.top, want.top);
}

// s = min(W, H) - 10 throughout.
INSTANTIATE_TEST_SUITE_P(Display, ViewportLayout,
                         ::testing::Values(
                             // W > H, a = 0.5 not above 400/600: width s = 390, height 195, left 5,
                             // bottom (400 - 195) / 2 + 5 = 107.5 -> 107.
                             ViewportCase{"WideWindowWideDomain", 600, 400, 512, 256, true, {5, 395, 107, 302}},
                             // W > H, a = 2 above 2/3: width 390 / 2 = 195, height 390,
                             // left (600 - 195) / 2 + 5 = 207.5 -> 207, bottom 5.
                             ViewportCase{"WideWindowTallDomain", 600, 400, 256, 512, true, {207, 402, 5, 395}},
                             // a = 300/512 = 0.5859375: height trunc(228.515625) = 228, and the
                             // bottom uses the untruncated a * s: (400 - 228.515625) / 2 + 5
                             // = 90.74 -> 90 (the truncated height would give 91).
                             ViewportCase{"BottomFromUntruncatedHeight", 601, 400, 512, 300, true, {5, 395, 90, 318}},
                             // W = H takes the W <= H branch; b = 1 not above 1: width and height
                             // 490, left (500 - 490) / 2 + 5 = 10, bottom 5.
                             ViewportCase{"SquareWindowSquareDomain", 500, 500, 512, 512, true, {10, 500, 5, 495}},
                             // W < H, b = 2 above 2/3: width 390, height 195, left 5,
                             // bottom (600 - 195) / 2 + 5 = 207.5 -> 207.
                             ViewportCase{"TallWindowWideDomain", 400, 600, 512, 256, true, {5, 395, 207, 402}},
                             // W < H, b = 0.5 not above 2/3: width 195, height 390,
                             // left (400 - 195) / 2 + 5 = 107.5 -> 107, bottom 5.
                             ViewportCase{"TallWindowTallDomain", 400, 600, 256, 512, true, {107, 302, 5, 395}},
                             // W < H, b = 1 above 2/3: 390 square, bottom (600 - 390) / 2 + 5 = 110.
                             ViewportCase{"TallWindowSquareDomain", 400, 600, 512, 512, true, {5, 395, 110, 500}},
                             // s = 1: a one-pixel viewport at left (11 - 1) / 2 + 5 = 10, bottom 5.
                             ViewportCase{"ElevenPixelsGiveOnePixel", 11, 11, 512, 512, true, {10, 11, 5, 6}},
                             ViewportCase{"TenPixelsWideIsNotSet", 10, 400, 512, 512, false, {}},
                             ViewportCase{"TenPixelsHighIsNotSet", 400, 10, 512, 512, false, {}},
                             ViewportCase{"MinimisedIsNotSet", 0, 0, 512, 512, false, {}},
                             ViewportCase{"NoDomainIsNotSet", 600, 400, 0, 0, false, {}},
                             // b = 5120 above 1: height trunc(90 / 5120) = 0 pixels.
                             ViewportCase{"ZeroPixelSliverIsNotSet", 100, 100, 512, 0.1, false, {}}),
                         [](auto const& info) { return info.param.name; });

}  // namespace
