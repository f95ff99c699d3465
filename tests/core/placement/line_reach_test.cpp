// How far lines reach: a stop distance of the caller's own (0 lets lines
// run through others) and a cap on the length of every pass; neither
// changes a placement when unset or given the mode's own value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "support/examples.h"
#include "support/same_streamlines.h"

namespace corvane {
namespace {

RegularGridField example(std::string const& name) {
    VecReadResult read = read_vec_file(testing::example_path(name));
    EXPECT_TRUE(read) << read.error;
    return std::move(*read.field);
}

// The least distance between points of two different lines.
double closest_approach(std::vector<Streamline> const& lines) {
    double closest = HUGE_VAL;
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size(); ++b)
            for (Point2 const p : lines[a])
                for (Point2 const q : lines[b])
                    closest = std::min(closest, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    return std::sqrt(closest);
}

double length_of(Streamline const& line) {
    double length = 0.0;
    for (std::size_t k = 1; k < line.size(); ++k)
        length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    return length;
}

std::vector<Streamline> placed(RegularGridField const& field, PlacementSettings const& settings) {
    StreamlineIntegrator const integrator(1.0);
    return StreamlinePlacement(field, integrator, settings).streamlines();
}

TEST(LineReach, TheModesOwnStopDistanceGivenChangesNothing) {
    RegularGridField const field = example("turbulence.vec");
    for (PlacementMode const mode : {PlacementMode::classic, PlacementMode::even}) {
        PlacementSettings settings{.separating_distance = 16.0, .mode = mode};
        std::vector<Streamline> const own = placed(field, settings);
        settings.stop_distance = default_stop_distance(mode, 16.0);
        EXPECT_EQ(testing::streamline_difference(placed(field, settings), own), "");
        // A cap no pass reaches changes nothing either.
        settings.max_pass_length = 1e6;
        EXPECT_EQ(testing::streamline_difference(placed(field, settings), own), "");
    }
}

TEST(LineReach, LinesWithoutAStopDistanceRunPastOthersAndSeedsKeepTheirDistance) {
    RegularGridField const field = example("turbulence.vec");
    for (PlacementMode const mode : {PlacementMode::classic, PlacementMode::even}) {
        PlacementSettings settings{.separating_distance = 24.0, .mode = mode};
        std::vector<Streamline> const broken = placed(field, settings);
        settings.stop_distance = 0.0;
        settings.max_pass_length = 2048.0;
        std::vector<Streamline> const unbroken = placed(field, settings);
        // Broken lines stop a little over half a distance from others in
        // even mode (a ring closing a little nearer), near a whole one in
        // classic mode.
        EXPECT_GT(closest_approach(broken), mode == PlacementMode::even ? 0.25 * 24.0 : 0.6 * 24.0);
        EXPECT_LT(closest_approach(unbroken), 0.25 * 24.0);
        // Seeds still at the separating distance from the longer lines: fewer lines.
        EXPECT_LT(unbroken.size(), broken.size());
        double longest_broken = 0.0, longest_unbroken = 0.0;
        for (Streamline const& line : broken) longest_broken = std::max(longest_broken, length_of(line));
        for (Streamline const& line : unbroken) longest_unbroken = std::max(longest_unbroken, length_of(line));
        EXPECT_GT(longest_unbroken, longest_broken);
    }
}

// On closed orbits a line that ignores its own earlier part winds round
// until the cap: each way at most the cap's steps (a last step onto the
// border or the line's start besides).
TEST(LineReach, EveryPassStopsAtTheLengthCap) {
    RegularGridField const field = example("vortex.vec");
    for (PlacementMode const mode : {PlacementMode::classic, PlacementMode::even}) {
        for (double const cap : {100.0, 700.0}) {
            PlacementSettings const settings{
                .separating_distance = 16.0, .mode = mode, .stop_distance = 0.0, .max_pass_length = cap};
            std::vector<Streamline> const lines = placed(field, settings);
            ASSERT_FALSE(lines.empty());
            double longest = 0.0;
            for (Streamline const& line : lines) {
                EXPECT_LE(line.size(), static_cast<std::size_t>(2 * cap) + 3);
                longest = std::max(longest, length_of(line));
            }
            EXPECT_GT(longest, cap) << "some line runs on past one pass's cap";
        }
    }
}

}  // namespace
}  // namespace corvane
