// Whole placements: on every bundled example, and on fields whose result can
// be reasoned out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "placement/streamline_placement.h"
#include "support/examples.h"
#include "support/sound_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

struct Run {
    double separating_distance;
    int sampling_step;
};

class ExamplePlacement : public ::testing::TestWithParam<std::tuple<std::string, Run>> {};

TEST_P(ExamplePlacement, TerminatesInsideTheDomainAndSteppingAgrees) {
    auto const& [name, run] = GetParam();
    VecReadResult const read = read_vec_file(testing::example_path(name));
    ASSERT_TRUE(read) << read.error;
    testing::PlacementParameters const parameters{run.separating_distance, 1.6, run.sampling_step, 1.0};
    EXPECT_GT(testing::sound_placement(*read.field, parameters).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePlacement,
                         ::testing::Combine(::testing::ValuesIn(testing::example_names()),
                                            ::testing::Values(Run{12.0, 1}, Run{6.0, 0}, Run{12.0, 3})),
                         [](auto const& info) {
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find('.'));
                             Run const run = std::get<1>(info.param);
                             return name + "_d" + std::to_string(static_cast<int>(run.separating_distance)) + "_s" +
                                    std::to_string(run.sampling_step);
                         });

// The uniform field (1, 0): every streamline is a horizontal line across the
// whole domain. A new line starts at the centre of an empty circle of radius
// at least 19.2 (12 x 1.6), so it lies at least that far from its neighbours;
// and a gap wider than about 2 x 19.2 would still hold a queued circle.
TEST(PlacementResults, UniformFieldGivesParallelLinesAboutOneDistanceApart) {
    RegularGridField const field = testing::sampled_field(9, 9, [](double, double) { return Vector2{1.0, 0.0}; });
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1});

    std::vector<double> heights;
    for (Streamline const& s : placement.streamlines()) {
        for (Point2 p : s) ASSERT_EQ(p.y, s.front().y);
        EXPECT_LT(s.back().x, 1.0);
        EXPECT_GT(s.front().x, 511.0);
        heights.push_back(s.front().y);
    }
    std::sort(heights.begin(), heights.end());
    ASSERT_GE(heights.size(), 10u);
    for (std::size_t k = 1; k < heights.size(); ++k) {
        double const gap = heights[k] - heights[k - 1];
        EXPECT_GE(gap, 19.2 - 1.0) << "between " << heights[k - 1] << " and " << heights[k];
        EXPECT_LE(gap, 2 * 19.2 + 2.0) << "between " << heights[k - 1] << " and " << heights[k];
    }
}

// A pure vortex: every streamline is (an arc of) a circle about its centre,
// and the closed circles, nested one in another, keep at least about the
// separating distance between neighbours. (Arcs cut by the border may have
// close radii while lying far apart.)
// The centre is away from the domain centre, where the first streamline
// starts: a first streamline wound tightly around the centre would offer no
// empty circle to go on from.
TEST(PlacementResults, VortexGivesConcentricCircles) {
    Point2 const centre{200.0, 300.0};
    RegularGridField const field = testing::sampled_field(64, 64, [centre](double x, double y) {
        return Vector2{-(y - centre.y), x - centre.x};
    });
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1});

    std::vector<double> radii;
    for (Streamline const& s : placement.streamlines()) {
        if (s.size() < 10) continue;  // a stub stopped at once
        bool const closed = std::sqrt(squared_length(s.front() - s.back())) < 1.0;
        double lo = 1e300, hi = 0;
        for (Point2 p : s) {
            double const r = std::sqrt(squared_length(p - centre));
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        if (lo < 12.0) continue;  // started next to the centre, where the direction turns fastest
        EXPECT_LT(hi - lo, 0.5) << "streamline at radius " << lo;
        if (closed) radii.push_back((lo + hi) / 2);
    }
    std::sort(radii.begin(), radii.end());
    ASSERT_GE(radii.size(), 5u);
    for (std::size_t k = 1; k < radii.size(); ++k) EXPECT_GE(radii[k] - radii[k - 1], 12.0 * 0.9);
}

// Interrupted between two streamlines, a whole placement stops unfinished,
// in the state stepping leaves it in: stepped on, it ends as the whole one.
TEST(PlacementResults, AnInterruptedPlacementStepsOnToTheWholeOne) {
    VecReadResult const read = read_vec_file(testing::example_path("turbulence.vec"));
    ASSERT_TRUE(read) << read.error;
    StreamlineIntegrator const integrator(1.0);
    for (PlacementMode const mode : {PlacementMode::classic, PlacementMode::even}) {
        StreamlinePlacement const whole(*read.field, integrator,
                                        {.separating_distance = 12.0, .saturation_ratio = 1.6, .mode = mode});
        int asked = 0;
        StreamlinePlacement stopped(
            *read.field, integrator,
            {.separating_distance = 12.0, .saturation_ratio = 1.6, .mode = mode, .interrupted = [&asked] {
                 return ++asked == 3;
             }});
        EXPECT_FALSE(stopped.finished());
        ASSERT_EQ(stopped.streamlines().size(), 3u);
        while (stopped.place_next_streamline(*read.field, integrator, 1)) {
        }
        EXPECT_EQ(testing::streamline_difference(stopped.streamlines(), whole.streamlines()), "");
        testing::expect_sound(*read.field, stopped);
    }
}

}  // namespace
}  // namespace corvane
