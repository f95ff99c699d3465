// Fields that are hard on the placement: no direction anywhere or in whole
// regions, noise, fields whose samples and streamlines line up with the frame
// (collinear and cocircular points by the hundred), zeros exactly on grid
// nodes, the smallest grid and very elongated ones. Each must finish, keep
// every point in the domain, leave a valid triangulation, and give the same
// streamlines whole and stepped.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "support/sound_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using testing::PlacementParameters;
using testing::sampled_field;
using testing::sound_placement;

using Shape = std::function<void(std::vector<Streamline> const&)>;

struct HostileCase {
    char const* name;
    std::function<RegularGridField()> field;
    PlacementParameters parameters;
    Shape shape;  // what these streamlines must look like, beyond soundness
};

void PrintTo(HostileCase const& c, std::ostream* out) { *out << c.name; }

RegularGridField uniform(std::int32_t nx, std::int32_t ny, Vector2 v) {
    return sampled_field(nx, ny, [v](double, double) { return v; });
}

// The vortex (-(y - cy), x - cx). On a 33 x 33 grid the node spacing is
// 512 / 32 = 16, so the centres (256, 256) (node 16, 16) and (128, 128)
// (node 8, 8) are nodes, whose sample is exactly zero.
RegularGridField vortex_33(double cx, double cy) {
    return sampled_field(33, 33, [cx, cy](double x, double y) { return Vector2{-(y - cy), x - cx}; });
}

// Independent random vectors per sample, fixed seed.
RegularGridField white_noise(std::int32_t n) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    return sampled_field(n, n, [&](double, double) { return Vector2{component(random), component(random)}; });
}

// A direction exactly (1, 0) moves a point by (h, 0), so its y never changes;
// likewise x for (0, 1). Along (1, 1) both coordinates grow by the same
// rounded amount, so x - y stays put up to rounding.
Shape along(double ux, double uy) {
    return [ux, uy](std::vector<Streamline> const& streamlines) {
        ASSERT_FALSE(streamlines.empty());
        for (Streamline const& s : streamlines) {
            // The line's constant: y for (1, 0), x for (0, 1), x - y for (1, 1).
            auto invariant = [&](Point2 p) { return uy * p.x - ux * p.y; };
            for (Point2 const p : s) ASSERT_NEAR(invariant(p), invariant(s.front()), 1e-9);
        }
    };
}

// Where the field is zero the step gives no point: streamlines seeded there
// are their seed alone.
Shape single_points() {
    return [](std::vector<Streamline> const& streamlines) {
        ASSERT_GT(streamlines.size(), 1u);
        for (Streamline const& s : streamlines) EXPECT_EQ(s.size(), 1u);
    };
}

// The left half is zero, the right half (1, 0): every blend that is not zero
// points along x, so every streamline is horizontal, and both kinds occur.
Shape horizontal_and_single() {
    return [](std::vector<Streamline> const& streamlines) {
        along(1.0, 0.0)(streamlines);
        std::size_t singles = 0;
        for (Streamline const& s : streamlines) singles += s.size() == 1;
        EXPECT_GT(singles, 0u);
        EXPECT_LT(singles, streamlines.size());
    };
}

// The first seed is the domain centre (256, 256), where the vortex is zero.
Shape starts_at_the_zero() {
    return [](std::vector<Streamline> const& streamlines) {
        ASSERT_FALSE(streamlines.empty());
        ASSERT_EQ(streamlines.front().size(), 1u);
        EXPECT_EQ(streamlines.front().front().x, 256.0);
        EXPECT_EQ(streamlines.front().front().y, 256.0);
        EXPECT_GT(streamlines.size(), 1u);
    };
}

Shape anything() {
    return [](std::vector<Streamline> const& streamlines) { EXPECT_FALSE(streamlines.empty()); };
}

// Separating distance 16 with ratio 1 makes the frame step 16, so frame
// points, seeds and samples of the uniform fields all sit on whole numbers.
PlacementParameters const defaults{};
PlacementParameters const grid_aligned{16.0, 1.0, 0, 1.0};

HostileCase const hostile_cases[] = {
    {"zero_everywhere",
     [] {
         return uniform(16, 16, {0.0, 0.0});
     },
     defaults, single_points()},
    // About 512^2 / 1^2 single-point streamlines: stepping through them one
    // by one must cost no more than the whole run.
    {"zero_everywhere_smallest_circles",
     [] {
         return uniform(16, 16, {0.0, 0.0});
     },
     PlacementParameters{1.0, 1.0, 1, 1.0}, single_points()},
    {"zero_left_half",
     [] { return sampled_field(33, 33, [](double x, double) {
              return x > 256.0 ? Vector2{1.0, 0.0} : Vector2{};
          }); },
     defaults, horizontal_and_single()},
    {"white_noise_512", [] { return white_noise(512); }, defaults, anything()},
    {"uniform_x",
     [] {
         return uniform(64, 64, {1.0, 0.0});
     },
     defaults, along(1.0, 0.0)},
    {"uniform_x_grid_aligned",
     [] {
         return uniform(64, 64, {1.0, 0.0});
     },
     grid_aligned, along(1.0, 0.0)},
    {"uniform_y",
     [] {
         return uniform(64, 64, {0.0, 1.0});
     },
     defaults, along(0.0, 1.0)},
    {"uniform_y_grid_aligned",
     [] {
         return uniform(64, 64, {0.0, 1.0});
     },
     grid_aligned, along(0.0, 1.0)},
    {"uniform_diagonal",
     [] {
         return uniform(64, 64, {1.0, 1.0});
     },
     defaults, along(1.0, 1.0)},
    {"uniform_diagonal_grid_aligned",
     [] {
         return uniform(64, 64, {1.0, 1.0});
     },
     grid_aligned, along(1.0, 1.0)},
    {"vortex_zero_on_the_centre_node", [] { return vortex_33(256.0, 256.0); }, defaults, starts_at_the_zero()},
    {"vortex_zero_on_an_off_centre_node", [] { return vortex_33(128.0, 128.0); }, grid_aligned, anything()},
    {"grid_2x2",
     [] {
         return RegularGridField({{1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}, {-1.0, 0.0}}, 2, 2);
     },
     defaults, anything()},
    // 1000 x 2: a strip 512 long and 2 / 1000 * 512 = 1.024 high.
    {"elongated_1000x2",
     [] {
         return uniform(1000, 2, {1.0, 0.0});
     },
     defaults, along(1.0, 0.0)},
    {"elongated_1000x2_smallest_distance",
     [] {
         return uniform(1000, 2, {1.0, 0.0});
     },
     PlacementParameters{0.512, 1.0, 1, 1.0}, along(1.0, 0.0)},
    // The same strip turned upright, 1.024 wide: half its width is within
    // the smallest cavity radius of every admitted distance, half its height
    // is not, so the whole run places it as it places the strip lying down.
    {"elongated_2x1000_smallest_distance",
     [] {
         return uniform(2, 1000, {0.0, 1.0});
     },
     PlacementParameters{0.512, 1.0, 1, 1.0}, along(0.0, 1.0)},
    // A channel 512 / 39 = 13.1 wide under the defaults' radius of 19.2,
    // upright and lying down.
    {"channel_2x40_along_y",
     [] {
         return uniform(2, 40, {0.0, 1.0});
     },
     defaults, along(0.0, 1.0)},
    {"channel_40x2_along_x",
     [] {
         return uniform(40, 2, {1.0, 0.0});
     },
     defaults, along(1.0, 0.0)},
};

class HostileField : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileField, FinishesSoundAndAlikeWholeAndStepped) {
    HostileCase const& c = GetParam();
    RegularGridField const field = c.field();
    std::vector<Streamline> const streamlines = sound_placement(field, c.parameters);
    c.shape(streamlines);
}

INSTANTIATE_TEST_SUITE_P(Fields, HostileField, ::testing::ValuesIn(hostile_cases),
                         [](auto const& info) { return std::string(info.param.name); });

// The even mode takes back a first line that is only its seed on the zero
// and grows it again from 0.4 separating distances off (4.8 units): a circle
// round the centre.
Shape first_circles_round_the_zero() {
    return [](std::vector<Streamline> const& streamlines) {
        ASSERT_GT(streamlines.size(), 1u);
        ASSERT_GT(streamlines.front().size(), 20u);
        for (Point2 const p : streamlines.front()) EXPECT_NEAR(std::hypot(p.x - 256.0, p.y - 256.0), 4.8, 0.1);
    };
}

// The even mode on the same fields. It seeds every hole the classic mode
// leaves and ends its passes by other rules, so it must end, stay sound and
// step alike on each of them too, and give streamlines of the same shape
// (but for the stub on the zero, which it replaces).
class HostileFieldEvenMode : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFieldEvenMode, FinishesSoundAndAlikeWholeAndStepped) {
    HostileCase const& c = GetParam();
    PlacementParameters parameters = c.parameters;
    parameters.mode = PlacementMode::even;
    RegularGridField const field = c.field();
    Shape const shape =
        std::string_view(c.name) == "vortex_zero_on_the_centre_node" ? first_circles_round_the_zero() : c.shape;
    shape(sound_placement(field, parameters));
}

INSTANTIATE_TEST_SUITE_P(Fields, HostileFieldEvenMode, ::testing::ValuesIn(hostile_cases),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
