#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"

namespace corvane {
namespace {

// (1, 0) everywhere, on a 512 x 512 domain.
RegularGridField uniform_field() { return RegularGridField(std::vector<Vector2>(4, Vector2{1, 0}), 2, 2); }

double distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// --- uniform field ------------------------------------------------------------

struct UniformStepCase {
    char const* name;
    double h;
    Point2 start;
    bool forward;
    Point2 expected;
    bool expected_in_domain;
};

class UniformStep : public testing::TestWithParam<UniformStepCase> {};

TEST_P(UniformStep, AdvancesByTheStepLength) {
    UniformStepCase const& c = GetParam();
    RegularGridField const field = uniform_field();
    Point2 const end = StreamlineIntegrator(c.h).step(c.start, field, c.forward);
    EXPECT_DOUBLE_EQ(end.x, c.expected.x);
    EXPECT_DOUBLE_EQ(end.y, c.expected.y);
    EXPECT_EQ(field.is_in_domain(end), c.expected_in_domain);
}

INSTANTIATE_TEST_SUITE_P(
    Integrator, UniformStep,
    testing::Values(UniformStepCase{"forward", 1.0, {10, 10}, true, {11, 10}, true},
                    UniformStepCase{"backward", 1.0, {10, 10}, false, {9, 10}, true},
                    // Midpoint 511.8 + 0.5 = 512.3 is outside: that half step is the result.
                    UniformStepCase{"half_step_out", 1.0, {511.8, 20}, true, {512.3, 20}, false},
                    // Midpoint 511.9 is inside, so the full step is taken to 512.4, outside.
                    UniformStepCase{"full_step_out", 1.0, {511.4, 20}, true, {512.4, 20}, false},
                    UniformStepCase{"half_step_out_backward", 1.0, {0.2, 20}, false, {-0.3, 20}, false},
                    UniformStepCase{"smallest_step", 0.1, {10, 10}, true, {10.1, 10}, true},
                    UniformStepCase{"largest_step", 10.0, {10, 10}, true, {20, 10}, true},
                    // Midpoint 508 + 5 = 513 is outside.
                    UniformStepCase{"largest_step_half_out", 10.0, {508, 10}, true, {513, 10}, false}),
    [](auto const& info) { return std::string(info.param.name); });

// --- the midpoint stage -----------------------------------------------------

TEST(StreamlineIntegrator, MidpointOnTheBorderIsInsideAndEvaluatedThere) {
    // 129 x 129 samples: nodes every 4 units. Columns 0..127 hold (1, 0), the
    // last column (x = 512) holds (0, 1). From the node (508, 100) with h = 8
    // the midpoint is (512, 100), exactly on the border: it counts as inside,
    // the field there is (0, 1), and the full step from the start goes up to
    // (508, 108). Treating the border as outside would return (512, 100).
    std::int32_t const n = 129;
    std::vector<Vector2> samples(static_cast<std::size_t>(n * n), Vector2{1, 0});
    for (std::int32_t j = 0; j < n; ++j) samples[static_cast<std::size_t>(j * n + n - 1)] = {0, 1};
    RegularGridField const field(std::move(samples), n, n);

    Point2 const end = StreamlineIntegrator(8.0).step({508, 100}, field, true);
    EXPECT_EQ(end.x, 508.0);
    EXPECT_EQ(end.y, 108.0);
}

TEST(StreamlineIntegrator, MidpointStepFollowsATurningFieldCloserThanEuler) {
    // The linear field (-(y - 256), x - 256) turns around (256, 256); bilinear
    // interpolation reproduces it, so its four corner samples suffice.
    RegularGridField const field({{256, -256}, {256, 256}, {-256, -256}, {-256, 256}}, 2, 2);
    Point2 const centre{256, 256};
    Point2 const start{356, 256};

    // At the start the direction is (0, 100) / 100 = (0, 1): the midpoint is
    // (356, 256.5), where the field is (-0.5, 100), of length sqrt(10000.25).
    // The full step is (-0.5, 100) / sqrt(10000.25) = (-0.0049999375, 0.9999875),
    // ending at (355.9950000625, 256.9999875), 100.0000000625 from the centre.
    // One Euler step would reach (356, 257), 100.005 from the centre.
    Point2 const end = StreamlineIntegrator(1.0).step(start, field, true);
    EXPECT_NEAR(end.x, 355.99500, 1e-5);
    EXPECT_NEAR(end.y, 256.99999, 1e-5);
    EXPECT_NEAR(distance(end, centre), 100.00000006, 1e-8);
    EXPECT_NEAR(distance(end, start), 1.0, 1e-12);

    Point2 const euler = EulerIntegrator::euler_step(start, 1.0, field.direction_at(start), true);
    EXPECT_NEAR(distance(euler, centre), 100.005, 1e-5);
}

TEST(StreamlineIntegrator, StepsOfAnyLengthKeepTheirLengthInATurningField) {
    RegularGridField const field({{256, -256}, {256, 256}, {-256, -256}, {-256, 256}}, 2, 2);
    for (double const h : {0.1, 1.0, 10.0}) {
        for (bool const forward : {true, false}) {
            Point2 const start{300, 200};
            Point2 const end = StreamlineIntegrator(h).step(start, field, forward);
            EXPECT_NEAR(distance(end, start), h, 1e-12) << "h " << h << " forward " << forward;
        }
    }
}

TEST(StreamlineIntegrator, ZeroFieldVectorEndsOutsideTheDomain) {
    // (1, 0) and (-1, 0) average to zero halfway: no direction, a NaN point.
    RegularGridField const field({{1, 0}, {-1, 0}, {1, 0}, {-1, 0}}, 2, 2);
    Point2 const end = StreamlineIntegrator(1.0).step({256, 100}, field, true);
    EXPECT_TRUE(std::isnan(end.x));
    EXPECT_FALSE(field.is_in_domain(end));
}

TEST(EulerIntegrator, BackwardStepGoesAgainstTheVector) {
    Point2 const back = EulerIntegrator::euler_step({10, 10}, 0.5, {0.6, 0.8}, false);
    EXPECT_DOUBLE_EQ(back.x, 9.7);
    EXPECT_DOUBLE_EQ(back.y, 9.6);
}

}  // namespace
}  // namespace corvane
