// The placement engine as a whole: frame points, first seed and log, the two
// construction modes, the half-width test, and the passes' ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "placement/streamline_placement.h"
#include "support/placement_access.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using testing::sampled_field;

RegularGridField uniform_field(std::int32_t nx, std::int32_t ny, Vector2 v = {1.0, 0.0}) {
    return sampled_field(nx, ny, [v](double, double) { return v; });
}

std::set<std::pair<double, double>> frame_points_of(StreamlinePlacement const& placement) {
    std::set<std::pair<double, double>> points;
    for (VertexHandle v : placement.triangulation_ref().finite_vertices()) {
        Point2 const p = v->point;
        bool const inside = p.x >= placement.x_min() && p.x <= placement.x_max() && p.y >= placement.y_min() &&
                            p.y <= placement.y_max();
        if (!inside) points.insert({p.x, p.y});
    }
    return points;
}

struct FrameCase {
    char const* name;
    std::int32_t nx, ny;
    double width, height;
    int last_t, last_u;  // last values of the two side series
};

class FramePoints : public ::testing::TestWithParam<FrameCase> {};

// With the defaults (d = 12, k = trunc(19.2) = 19, s = 12) the series run
// from trunc(-12) = -12 in steps of 19 while below the far side + 12:
// 512 + 12 = 524 -> last 520 (-12 + 28 * 19); 256 + 12 = 268 -> last 254 (-12 + 14 * 19).
TEST_P(FramePoints, CornersAndSideSeries) {
    FrameCase const c = GetParam();
    RegularGridField const field = uniform_field(c.nx, c.ny);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(
        field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1, .first_streamline_only = true});

    std::set<std::pair<double, double>> expected = {
        {-12, -12}, {-12, c.height + 12}, {c.width + 12, -12}, {c.width + 12, c.height + 12}};
    for (int t = -12; t < c.width + 12; t += 19) {
        expected.insert({t, c.height + 12});
        expected.insert({t, -12});
    }
    for (int u = -12; u < c.height + 12; u += 19) {
        expected.insert({c.width + 12, u});
        expected.insert({-12, u});
    }
    EXPECT_EQ(frame_points_of(placement), expected);
    EXPECT_TRUE(expected.count({c.last_t, -12}));
    EXPECT_FALSE(expected.count({c.last_t + 19, -12}));
    EXPECT_TRUE(expected.count({-12, c.last_u}));
    EXPECT_FALSE(expected.count({-12, c.last_u + 19}));
}

INSTANTIATE_TEST_SUITE_P(Domains, FramePoints,
                         ::testing::Values(FrameCase{"square", 5, 5, 512, 512, 520, 520},
                                           FrameCase{"wide", 4, 2, 512, 256, 520, 254}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(PlacementEngine, LogsTheCentreSeedOfAWideDomain) {
    RegularGridField const field = uniform_field(4, 2);
    StreamlineIntegrator const integrator(1.0);
    std::ostringstream log;
    StreamlinePlacement const placement(field, integrator,
                                        {.saturation_ratio = 1.6, .first_streamline_only = true, .log = &log});
    EXPECT_EQ(log.str(), "256 128 first seed point\ncreating the placement..\n");
}

TEST(PlacementEngine, FirstStreamlineModePlacesExactlyOne) {
    RegularGridField const field = uniform_field(5, 5);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(
        field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1, .first_streamline_only = true});
    EXPECT_EQ(placement.streamlines().size(), 1u);
    EXPECT_EQ(placement.streamline_ranges().size(), 1u);
    EXPECT_FALSE(placement.finished());
}

// 512 * 0.5 = 256 is not above 200 * 1.6 = 320: the whole placement is
// skipped, while the first-streamline mode still grows from the centre.
TEST(PlacementEngine, HalfWidthTestSkipsOnlyTheWholePlacement) {
    RegularGridField const field = uniform_field(5, 5);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const whole(field, integrator,
                                    {.separating_distance = 200.0, .saturation_ratio = 1.6, .sampling_step = 1});
    EXPECT_TRUE(whole.streamlines().empty());
    EXPECT_TRUE(whole.finished());
    StreamlinePlacement const first(
        field, integrator,
        {.separating_distance = 200.0, .saturation_ratio = 1.6, .sampling_step = 1, .first_streamline_only = true});
    ASSERT_EQ(first.streamlines().size(), 1u);
    EXPECT_GT(first.streamlines()[0].size(), 100u);
}

// In the uniform field (1, 0) the first streamline is the horizontal through
// the centre; it ends where the next step would leave the domain, keeping
// its last sample inside.
TEST(PlacementEngine, DomainExitKeepsTheLastInsideSample) {
    RegularGridField const field = uniform_field(5, 5);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(
        field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1, .first_streamline_only = true});
    Streamline const& s = placement.streamlines()[0];
    for (Point2 p : s) ASSERT_TRUE(field.is_in_domain(p)) << p.x << ' ' << p.y;
    EXPECT_GT(s.front().x, 511.0);  // forward end, along the field
    EXPECT_LT(s.back().x, 1.0);     // backward end
    for (Point2 p : s) EXPECT_EQ(p.y, 256.0);
}

// A closed orbit: around a vortex centre at (200, 256) the centre seed lies
// on the circle of radius 56. The forward pass runs once around and stops
// when its two ends come within 1.0; the backward pass stops at its first step.
TEST(PlacementEngine, ClosedOrbitStopsWhenTheEndsMeet) {
    Point2 const centre{200.0, 256.0};
    RegularGridField const field = sampled_field(65, 65, [centre](double x, double y) {
        return Vector2{-(y - centre.y), x - centre.x};
    });
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(
        field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1, .first_streamline_only = true});
    Streamline const& s = placement.streamlines()[0];
    double const circumference = 2.0 * 3.141592653589793 * 56.0;
    EXPECT_NEAR(static_cast<double>(s.size()), circumference, 3.0);
    EXPECT_LT(std::sqrt(squared_length(s.front() - s.back())), 1.0);
    for (Point2 p : s) EXPECT_NEAR(std::sqrt(squared_length(p - centre)), 56.0, 0.1);
}

}  // namespace
}  // namespace corvane
