// Streamlines follow the direction of the field, never its magnitude: a field
// scaled by a power of two must give exactly the same directions and the same
// placement, down to tiny and up to huge samples. A power of two scales every
// step of the blend and of the normalisation exactly, so "the same" is bit
// for bit. The plain normalisation lost the direction at both ends: with
// samples near 2^-600 the squared length underflows to 0 (k infinite, the
// streamline leaves the domain at once), near 2^600 it overflows (k = 0, no
// progress), and beyond half the largest double the blend itself overflows.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "support/sound_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using testing::sampled_field;

// A vortex about (300, 200) with components in [-1, 1], plus a drift so that
// no sample is zero at the nodes: (-(y - 200) / 512 + 0.25, (x - 300) / 512).
RegularGridField scaled_vortex(int exponent) {
    return sampled_field(24, 24, [exponent](double x, double y) {
        return Vector2{std::ldexp(-(y - 200.0) / 512.0 + 0.25, exponent), std::ldexp((x - 300.0) / 512.0, exponent)};
    });
}

struct ScaleCase {
    char const* name;
    int exponent;
};

void PrintTo(ScaleCase const& c, std::ostream* out) { *out << c.name; }

class SampleMagnitude : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SampleMagnitude, DirectionsAreThoseOfTheUnscaledField) {
    RegularGridField const plain = scaled_vortex(0);
    RegularGridField const scaled = scaled_vortex(GetParam().exponent);
    // Nodes, cell interiors and the far corner.
    for (double x = 0.0; x <= 512.0; x += 512.0 / 37.0) {
        for (double y = 0.0; y <= 512.0; y += 512.0 / 41.0) {
            Vector2 const expected = plain.direction_at({x, y});
            Vector2 const got = scaled.direction_at({x, y});
            ASSERT_EQ(got.x, expected.x) << "at (" << x << ", " << y << ")";
            ASSERT_EQ(got.y, expected.y) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(scaled.direction_at({512.0, 512.0}).x, plain.direction_at({512.0, 512.0}).x);
}

TEST_P(SampleMagnitude, PlacementIsThatOfTheUnscaledField) {
    testing::PlacementParameters const parameters{};
    std::vector<Streamline> const expected = testing::sound_placement(scaled_vortex(0), parameters);
    std::vector<Streamline> const got = testing::sound_placement(scaled_vortex(GetParam().exponent), parameters);
    ASSERT_GT(expected.size(), 10u);
    EXPECT_TRUE(testing::same_streamlines(got, expected));
}

INSTANTIATE_TEST_SUITE_P(Scales, SampleMagnitude,
                         ::testing::Values(ScaleCase{"tiny_2_pow_minus_600", -600},  // |v|^2 near 2^-1200: underflow
                                           ScaleCase{"huge_2_pow_600", 600},         // |v|^2 near 2^1200: overflow
                                           // Components up to 1.25 * 2^1023: differences of
                                           // neighbours reach 2^1024, beyond the largest double.
                                           ScaleCase{"largest_2_pow_1023", 1023}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
