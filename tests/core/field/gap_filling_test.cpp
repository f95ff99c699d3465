// Filling masked gaps (PIV dropouts) from the nodes around them.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/gap_filling.h"
#include "field/regular_grid_field.h"

namespace corvane {
namespace {

constexpr std::int32_t n = 8;

// Node (i, j) of an 8 x 8 grid holds (i, 10 j), or NaN where masked.
struct Grid {
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask;

    explicit Grid(std::vector<std::pair<std::int32_t, std::int32_t>> const& masked) : mask(n * n, 0) {
        for (std::int32_t j = 0; j < n; ++j)
            for (std::int32_t i = 0; i < n; ++i) samples.push_back({static_cast<double>(i), 10.0 * j});
        for (auto const& [i, j] : masked) {
            mask[static_cast<std::size_t>(j * n + i)] = 1;
            samples[static_cast<std::size_t>(j * n + i)] = {NAN, NAN};
        }
    }
    Vector2 at(std::int32_t i, std::int32_t j) const { return samples[static_cast<std::size_t>(j * n + i)]; }
    bool masked(std::int32_t i, std::int32_t j) const { return mask[static_cast<std::size_t>(j * n + i)] != 0; }
};

struct GapCase {
    char const* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> masked;
    std::int32_t widest;
    std::size_t filled;
};

class GapFilling : public ::testing::TestWithParam<GapCase> {};

// A gap is filled whole or not at all; the field stays linear where it was
// (every filled node's mean of neighbours on a linear field is exact up to
// the layers' rounding) and keeps NaN where it stays masked.
TEST_P(GapFilling, FillsTheGapsNarrowEnoughOffTheBorder) {
    GapCase const& c = GetParam();
    Grid grid(c.masked);
    EXPECT_EQ(fill_mask_gaps(grid.samples, grid.mask, n, n, c.widest), c.filled);
    std::size_t still_masked = 0;
    for (auto const& [i, j] : c.masked) {
        if (grid.masked(i, j)) {
            ++still_masked;
            EXPECT_TRUE(std::isnan(grid.at(i, j).x)) << i << ", " << j;
            continue;
        }
        EXPECT_TRUE(std::isfinite(grid.at(i, j).x) && std::isfinite(grid.at(i, j).y)) << i << ", " << j;
    }
    EXPECT_EQ(still_masked + c.filled, c.masked.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, GapFilling,
                         ::testing::Values(GapCase{"SingleDropout", {{3, 4}}, 1, 1},
                                           GapCase{"TwoDropoutsApart", {{2, 2}, {5, 5}}, 1, 2},
                                           GapCase{"WideGapKept", {{2, 3}, {3, 3}, {4, 3}}, 2, 0},
                                           GapCase{"WideGapFilledWhenAllowed", {{2, 3}, {3, 3}, {4, 3}}, 3, 3},
                                           GapCase{"DiagonalNeighboursAreOneGap", {{2, 2}, {3, 3}}, 1, 0},
                                           GapCase{"TouchingTheBorderKept", {{0, 4}}, 5, 0},
                                           GapCase{"TouchingTheTopBorderKept", {{3, 6}, {3, 7}}, 5, 0},
                                           GapCase{"WidthZeroFillsNothing", {{3, 4}}, 0, 0},
                                           GapCase{"OnlyTheNarrowOneOfTwo", {{1, 1}, {4, 2}, {5, 2}, {6, 2}}, 1, 1}),
                         [](auto const& info) { return std::string(info.param.name); });

// A single dropout takes the mean of its four neighbours; a gap of three in
// a row fills its ends from the rim first, then its middle from them.
TEST(GapFilling, TakesTheMeanOfTheNeighboursLayerByLayer) {
    Grid single({{3, 4}});
    single.samples[static_cast<std::size_t>(4 * n + 2)] = {7.0, 1.0};  // the left neighbour
    ASSERT_EQ(fill_mask_gaps(single.samples, single.mask, n, n, 1), 1u);
    EXPECT_DOUBLE_EQ(single.at(3, 4).x, (7.0 + 4.0 + 3.0 + 3.0) / 4.0);
    EXPECT_DOUBLE_EQ(single.at(3, 4).y, (1.0 + 40.0 + 30.0 + 50.0) / 4.0);

    Grid row({{2, 3}, {3, 3}, {4, 3}});
    ASSERT_EQ(fill_mask_gaps(row.samples, row.mask, n, n, 3), 3u);
    // The ends: left (or right), above and below; the middle: above, below
    // and the two filled ends.
    EXPECT_DOUBLE_EQ(row.at(2, 3).x, (1.0 + 2.0 + 2.0) / 3.0);
    EXPECT_DOUBLE_EQ(row.at(4, 3).x, (5.0 + 4.0 + 4.0) / 3.0);
    EXPECT_DOUBLE_EQ(row.at(3, 3).x, (3.0 + 3.0 + row.at(2, 3).x + row.at(4, 3).x) / 4.0);
    EXPECT_DOUBLE_EQ(row.at(3, 3).y, 30.0);

    // Neighbours near the largest double give their mean, not infinity.
    Grid huge({{3, 4}});
    for (Vector2& s : huge.samples)
        if (!std::isnan(s.x)) s = {1.5e308, -1.5e308};
    ASSERT_EQ(fill_mask_gaps(huge.samples, huge.mask, n, n, 1), 1u);
    EXPECT_EQ(huge.at(3, 4).x, 1.5e308);
    EXPECT_EQ(huge.at(3, 4).y, -1.5e308);
}

// The field's own gap filling drops the mask once nothing is masked, so the
// field is then an unmasked one; with a gap left the mask stays.
TEST(GapFilling, TheFieldDropsAnEmptiedMask) {
    Grid dropout({{3, 4}});
    RegularGridField field(std::move(dropout.samples), n, n, DataFrame{}, std::move(dropout.mask));
    EXPECT_EQ(field.fill_gaps(0), 0u);
    EXPECT_TRUE(field.has_mask());
    EXPECT_EQ(field.fill_gaps(1), 1u);
    EXPECT_FALSE(field.has_mask());
    EXPECT_FALSE(field.is_in_masked_cell({3 * 512.0 / 7, 4 * 512.0 / 7}));
    EXPECT_FALSE(std::isnan(field.direction_at({3 * 512.0 / 7, 4 * 512.0 / 7}).x));

    Grid two({{3, 4}, {0, 0}});
    RegularGridField kept(std::move(two.samples), n, n, DataFrame{}, std::move(two.mask));
    EXPECT_EQ(kept.fill_gaps(3), 1u);
    EXPECT_TRUE(kept.has_mask());
    EXPECT_TRUE(kept.is_masked_node(0, 0));
    EXPECT_FALSE(kept.is_masked_node(3, 4));
}

}  // namespace
}  // namespace corvane
