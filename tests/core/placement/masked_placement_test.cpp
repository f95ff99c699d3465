// Masked regions (land, obstacles, missing PIV vectors): no streamline enters
// the cell of a masked node, lines reach its coast half-way between the
// nodes, and a seed inside one gives no streamline.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace corvane {
namespace {

// A 33 x 33 rotation about the centre with the nodes of the block
// [first, last] x [first, last] masked.
RegularGridField rotation_with_masked_block(std::int32_t first, std::int32_t last) {
    constexpr std::int32_t n = 33;
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask(n * n, 0);
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i) {
            bool const masked = i >= first && i <= last && j >= first && j <= last;
            mask[static_cast<std::size_t>(j * n + i)] = masked;
            samples.push_back(masked ? Vector2{NAN, NAN} : Vector2{-(j - 16.0), i - 16.0 + 3.0});
        }
    return RegularGridField(std::move(samples), n, n, DataFrame{}, std::move(mask));
}

TEST(MaskedPlacement, NoPointLiesInAMaskedCellAndTheCentreSeedGivesNoStreamline) {
    RegularGridField const field = rotation_with_masked_block(12, 20);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1});
    ASSERT_TRUE(placement.finished());
    ASSERT_GT(placement.streamlines().size(), 10u);
    std::size_t points = 0;
    for (Streamline const& streamline : placement.streamlines()) {
        EXPECT_GE(streamline.size(), 2u);
        for (Point2 const p : streamline) {
            ASSERT_TRUE(field.is_in_domain(p));
            ASSERT_FALSE(field.is_in_masked_cell(p)) << p.x << ", " << p.y;
            ++points;
        }
    }
    EXPECT_GT(points, 1000u);
    // The first seed, the domain's centre, lies in the block.
    Point2 const centre{256.0, 256.0};
    ASSERT_TRUE(field.is_in_masked_cell(centre));
    for (Streamline const& streamline : placement.streamlines())
        for (Point2 const p : streamline) EXPECT_FALSE(p.x == centre.x && p.y == centre.y);
}

// The integrator ends a pass on a NaN direction at the point itself and at
// the half step: either way the step is not in the domain, which ends it.
TEST(MaskedPlacement, TheIntegratorStepsToNanAtAMaskedCellOrHalfStep) {
    // A uniform flow to the right; column 5 of 9 masked, so its cell, from
    // 4.5 to 5.5 grid steps of 64 units, is outside the flow.
    std::vector<Vector2> samples(81, Vector2{1.0, 0.0});
    std::vector<std::uint8_t> mask(81, 0);
    for (int j = 0; j < 9; ++j) {
        mask[static_cast<std::size_t>(j * 9 + 5)] = 1;
        samples[static_cast<std::size_t>(j * 9 + 5)] = {NAN, NAN};
    }
    RegularGridField const field(std::move(samples), 9, 9, DataFrame{}, std::move(mask));
    StreamlineIntegrator const integrator(128.0);
    Point2 const inside{5.2 * 64.0, 200.0};
    Point2 const before{4.0 * 64.0, 200.0};  // the half step of 64 reaches the masked node
    ASSERT_TRUE(field.is_in_masked_cell(inside));
    ASSERT_FALSE(field.is_in_masked_cell(before));
    for (Point2 const p : {inside, before}) {
        Point2 const next = integrator.step(p, field, true);
        EXPECT_FALSE(field.is_in_domain(next)) << p.x << ": " << next.x << ", " << next.y;
        EXPECT_TRUE(std::isnan(next.x)) << p.x;
    }
    // Where the half step stays clear, the full step may land in the masked
    // cell: the placement refuses that point (the test above).
    Point2 const clear{2.9 * 64.0, 200.0};  // the half step to 3.9, the step to 4.9
    EXPECT_TRUE(field.is_in_masked_cell(integrator.step(clear, field, true)));
}

// A uniform flow to the right on 17 x 17 nodes (32 units apart) with the
// nodes of columns 7 to 9, rows 6 to 10 masked: the island's coast runs
// half-way between nodes, at x = 208 and 304, y = 176 and 336.
RegularGridField flow_past_island() {
    constexpr std::int32_t n = 17;
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask(n * n, 0);
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i) {
            bool const masked = i >= 7 && i <= 9 && j >= 6 && j <= 10;
            mask[static_cast<std::size_t>(j * n + i)] = masked;
            samples.push_back(masked ? Vector2{NAN, NAN} : Vector2{1.0, 0.0});
        }
    return RegularGridField(std::move(samples), n, n, DataFrame{}, std::move(mask));
}

class CoastReach : public ::testing::TestWithParam<PlacementMode> {};

// Lines that run into the island end within two steps (of 1 unit) of its
// coast (on it in even mode), and lines that leave it start as near, in the cells with masked
// corners that were once left out whole: half a cell (16 units) nearer the
// island than a cell's whole width would allow.
TEST_P(CoastReach, LinesReachTheCoastHalfWayBetweenNodes) {
    RegularGridField const field = flow_past_island();
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(
        field, integrator,
        {.separating_distance = 8.0, .saturation_ratio = 1.6, .sampling_step = 1, .mode = GetParam()});
    ASSERT_TRUE(placement.finished());
    double nearest_before = 0.0, nearest_after = 512.0;
    int lines_alongside = 0;
    for (Streamline const& streamline : placement.streamlines()) {
        bool alongside = false;
        for (Point2 const p : streamline) {
            ASSERT_FALSE(field.is_in_masked_cell(p)) << p.x << ", " << p.y;
            bool const level = p.y > 180.0 && p.y < 332.0;
            if (level && p.x <= 208.0) nearest_before = std::max(nearest_before, p.x);
            if (level && p.x >= 304.0) nearest_after = std::min(nearest_after, p.x);
            // Beside the coast above and below, inside the old strip.
            alongside = alongside ||
                        (p.x > 220.0 && p.x < 290.0 && ((p.y > 336.0 && p.y < 352.0) || (p.y > 160.0 && p.y < 176.0)));
        }
        lines_alongside += alongside;
    }
    // The even mode ends lines on the coast itself, as on the border.
    double const reach = GetParam() == PlacementMode::even ? 1e-9 : 2.0;
    EXPECT_GE(nearest_before, 208.0 - reach);
    EXPECT_LE(nearest_after, 304.0 + reach);
    EXPECT_GE(lines_alongside, 2);
}

// Where land reaches the domain's border, a step may leap over the coast
// and out of the domain: the even mode's end on the border would then lie
// on land, and the line ends at its last sample instead.
TEST(CoastReach, NoBorderEndOnLand) {
    constexpr std::int32_t n = 9;  // cells of 64 units; row 0 right of column 3 masked
    std::vector<Vector2> samples(n * n, Vector2{0.3, -1.0});
    std::vector<std::uint8_t> mask(n * n, 0);
    for (std::int32_t i = 4; i < n; ++i) {
        mask[static_cast<std::size_t>(i)] = 1;
        samples[static_cast<std::size_t>(i)] = {NAN, NAN};
    }
    RegularGridField const field(std::move(samples), n, n, DataFrame{}, std::move(mask));
    StreamlineIntegrator const integrator(100.0);
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = 10.0, .sampling_step = 0, .mode = PlacementMode::even});
    bool border_end = false;
    for (Streamline const& streamline : placement.streamlines())
        for (Point2 const p : streamline) {
            ASSERT_FALSE(field.is_in_masked_cell(p)) << p.x << ", " << p.y;
            border_end = border_end || p.y == 0.0;
        }
    EXPECT_TRUE(border_end);  // left of the land, lines still end on the border
}

INSTANTIATE_TEST_SUITE_P(Modes, CoastReach, ::testing::Values(PlacementMode::classic, PlacementMode::even),
                         [](auto const& info) { return info.param == PlacementMode::even ? "even" : "classic"; });

}  // namespace
}  // namespace corvane
