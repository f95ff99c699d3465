// The streamlines of a zoomed region's picture: cut where they cross the
// region's edge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/visible_region.h"

namespace {

using corvane::Point2;
using Line = std::vector<Point2>;

// One input line can give no piece, one or several, so `expected` need not match `lines` in size;
// its pieces are compared in order, point by point.
struct ClipCase {
    std::string name;
    std::vector<Line> lines;
    std::vector<Line> expected;
};

class ClipToRegion : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipToRegion, KeepsThePiecesInside) {
    ClipCase const& c = GetParam();
    corvane::DomainRectangle const region{{0.0, 0.0}, {10.0, 10.0}};
    std::vector<Line> const pieces = ClipToRectangle(c.lines, region);
    // Both size checks are fatal, so the indexing into the expected pieces and points below stays
    // in range.
    ASSERT_EQ(pieces.size(), c.expected.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        ASSERT_EQ(pieces[k].size(), c.expected[k].size()) << k;
        for (std::size_t i = 0; i < pieces[k].size(); ++i) {
            EXPECT_DOUBLE_EQ(pieces[k][i].x, c.expected[k][i].x) << k << " " << i;
            EXPECT_DOUBLE_EQ(pieces[k][i].y, c.expected[k][i].y) << k << " " << i;
        }
    }
}

// In "Across" both ends lie outside, yet the middle from x = 0 to 10 is kept. "OutAndBackIn"
// leaves at (10, 5) and returns at (10, 8), which gives two pieces not joined along the edge.
// "TouchesACorner" meets the square only at (0, 10), and a single point, even one inside, makes no
// piece.
INSTANTIATE_TEST_SUITE_P(
    App, ClipToRegion,
    ::testing::Values(
        ClipCase{"Inside", {{{1, 1}, {2, 2}, {3, 1}}}, {{{1, 1}, {2, 2}, {3, 1}}}},
        ClipCase{"Outside", {{{-5, -5}, {-1, 20}, {20, 20}}}, {}},
        ClipCase{"Across", {{{-10, 5}, {20, 5}}}, {{{0, 5}, {10, 5}}}},
        ClipCase{"OutAndBackIn", {{{5, 5}, {15, 5}, {15, 8}, {5, 8}}}, {{{5, 5}, {10, 5}}, {{10, 8}, {5, 8}}}},
        ClipCase{"TouchesACorner", {{{-1, 9}, {1, 11}}}, {}}, ClipCase{"OnePoint", {{{5, 5}}}, {}},
        ClipCase{"SeveralLines", {{{-1, 1}, {1, 1}}, {{9, 2}, {11, 2}}}, {{{0, 1}, {1, 1}}, {{9, 2}, {10, 2}}}}));

}  // namespace
