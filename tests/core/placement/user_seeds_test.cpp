// User seeds and the integration direction: the user's lines first, in the
// order given, through their seeds; the seeds that cannot start a line
// skipped; every line grown only the way asked; the placement filling the
// rest; each line telling which user seed it grew from.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

// A 33 x 33 rotation about (208, 256) with a masked block, 224 to 288 in
// both coordinates, inside the orbit through (100, 256).
RegularGridField rotation_with_masked_block() {
    constexpr std::int32_t n = 33;
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask(n * n, 0);
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i) {
            bool const masked = i >= 14 && i <= 18 && j >= 14 && j <= 18;
            mask[static_cast<std::size_t>(j * n + i)] = masked;
            samples.push_back(masked ? Vector2{NAN, NAN} : Vector2{-(j - 16.0), i - 13.0});
        }
    return RegularGridField(std::move(samples), n, n, DataFrame{}, std::move(mask));
}

using enum SeedOutcome;

struct SeedCase {
    std::string name;
    PlacementMode mode;
    IntegrationDirection direction;
    std::vector<Point2> seeds;
    std::vector<SeedOutcome> outcomes;
};
void PrintTo(SeedCase const& c, std::ostream* out) { *out << c.name; }

// (104, 256) lies 4 units from the line through (100, 256); (256, 256) in
// the masked block; (400, 256) on an orbit 84 units outside the first.
std::vector<Point2> const mixed_seeds = {{100, 256}, {104, 256}, {600, 10}, {256, 256}, {400, 256}};
std::vector<SeedOutcome> const mixed_outcomes = {placed, too_close, outside_domain, masked_cell, placed};

class UserSeeds : public ::testing::TestWithParam<SeedCase> {};

PlacementSettings settings_of(SeedCase const& c, bool first_streamline_only) {
    return {.separating_distance = 12.0,
            .mode = c.mode,
            .seeds = c.seeds,
            .direction = c.direction,
            .first_streamline_only = first_streamline_only};
}

TEST_P(UserSeeds, GrowFirstInOrderThroughTheirSeedsThenTheRestIsFilled) {
    SeedCase const& c = GetParam();
    RegularGridField const field = rotation_with_masked_block();
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(field, integrator, settings_of(c, false));
    ASSERT_TRUE(placement.finished());
    EXPECT_EQ(placement.integration_direction(), c.direction);
    EXPECT_EQ(placement.seed_outcomes(), c.outcomes);

    std::vector<int> placed;
    for (std::size_t k = 0; k < c.outcomes.size(); ++k)
        if (c.outcomes[k] == SeedOutcome::placed) placed.push_back(static_cast<int>(k));
    std::vector<int> const& origins = placement.seed_origins();
    std::vector<Streamline> const& lines = placement.streamlines();
    ASSERT_EQ(origins.size(), lines.size());
    ASSERT_GT(lines.size(), placed.size() + 5) << "the placement fills the rest";
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(origins[k], k < placed.size() ? placed[k] : own_seed) << k;

    for (std::size_t k = 0; k < placed.size(); ++k) {
        Point2 const seed = c.seeds[static_cast<std::size_t>(placed[k])];
        Streamline const& line = lines[k];
        ASSERT_GE(line.size(), 2u);
        Vector2 const along = field.direction_at(seed);
        auto leads_along = [&](Point2 next) { return (next.x - seed.x) * along.x + (next.y - seed.y) * along.y > 0; };
        switch (c.direction) {
        case IntegrationDirection::forward:
            // From the end reached along the field to the seed.
            EXPECT_EQ(line.back(), seed);
            EXPECT_TRUE(leads_along(line[line.size() - 2]));
            break;
        case IntegrationDirection::backward:
            EXPECT_EQ(line.front(), seed);
            EXPECT_FALSE(leads_along(line[1]));
            break;
        case IntegrationDirection::both:
            EXPECT_NE(std::find(line.begin(), line.end(), seed), line.end()) << "line " << k;
            break;
        }
    }
}

// Stepping places what the whole placement places, the user seeds included.
TEST_P(UserSeeds, SteppingGivesTheWholePlacement) {
    SeedCase const& c = GetParam();
    RegularGridField const field = rotation_with_masked_block();
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const whole(field, integrator, settings_of(c, false));
    StreamlinePlacement stepped(field, integrator, settings_of(c, true));
    while (stepped.place_next_streamline(field, integrator, 1)) {
    }
    EXPECT_EQ(stepped.streamlines(), whole.streamlines());
    EXPECT_EQ(stepped.seed_origins(), whole.seed_origins());
    EXPECT_EQ(stepped.seed_outcomes(), whole.seed_outcomes());
}

using M = PlacementMode;
using D = IntegrationDirection;
INSTANTIATE_TEST_SUITE_P(
    Cases, UserSeeds,
    ::testing::Values(SeedCase{"classic_both", M::classic, D::both, mixed_seeds, mixed_outcomes},
                      SeedCase{"even_both", M::even, D::both, mixed_seeds, mixed_outcomes},
                      SeedCase{"classic_forward", M::classic, D::forward, mixed_seeds, mixed_outcomes},
                      SeedCase{"classic_backward", M::classic, D::backward, mixed_seeds, mixed_outcomes},
                      SeedCase{"even_forward", M::even, D::forward, mixed_seeds, mixed_outcomes},
                      SeedCase{"even_backward", M::even, D::backward, mixed_seeds, mixed_outcomes},
                      SeedCase{
                          "only_unusable", M::classic, D::both, {{-1, 5}, {256, 256}}, {outside_domain, masked_cell}}),
    [](auto const& info) { return info.param.name; });

// Without user seeds every line of a one-way placement still runs one way
// from its seed: no line has the seed inside it, so each has an end where
// the field leads away (forward) or in (backward).
TEST(IntegrationDirection, OneWayLinesAreHalfLinesOfTheirSeeds) {
    RegularGridField const field = rotation_with_masked_block();
    StreamlineIntegrator const integrator(1.0);
    for (D const direction : {D::forward, D::backward}) {
        StreamlinePlacement const placement(field, integrator, {.separating_distance = 12.0, .direction = direction});
        ASSERT_GT(placement.streamlines().size(), 5u);
        for (Streamline const& line : placement.streamlines()) {
            if (line.size() < 2) continue;
            Point2 const seed = direction == D::forward ? line.back() : line.front();
            Point2 const next = direction == D::forward ? line[line.size() - 2] : line[1];
            Vector2 const along = field.direction_at(seed);
            double const dot = (next.x - seed.x) * along.x + (next.y - seed.y) * along.y;
            EXPECT_EQ(dot > 0, direction == D::forward);
        }
        for (int const origin : placement.seed_origins()) EXPECT_EQ(origin, own_seed);
    }
}

// Long steps and a long sampling step put the key samples 60 units apart,
// far more than the separating distance: a seed 4 units beside a line and 30
// from its nearest key sample is still too close.
TEST(UserSeeds, TooCloseIsMeasuredToTheLinesNotToTheirKeySamples) {
    RegularGridField const field = testing::sampled_field(5, 5, [](double, double) { return Vector2{1.0, 0.0}; });
    StreamlineIntegrator const integrator(10.0);
    StreamlinePlacement const placement(
        field, integrator, {.separating_distance = 12.0, .sampling_step = 5, .seeds = {{5, 256}, {35, 260}}});
    EXPECT_EQ(placement.seed_outcomes(), (std::vector<SeedOutcome>{placed, too_close}));
}

}  // namespace
}  // namespace corvane
