// The coherent series' bookkeeping: which lines of a frame seed the next
// (through their half-way points, stubs left out), and the identities the
// next frame's lines take from their seeds.

#include <vector>

#include <gtest/gtest.h>

#include "series/coherence.h"

namespace corvane::testing {
namespace {

Streamline straight(double y, double length) { return {{0, y}, {length / 2, y}, {length, y}}; }

TEST(CoherentSeries, LongLinesSeedTheNextFrameAndKeepTheirIdentities) {
    series::CoherentSeries coherence;
    run::PlacementParameters parameters;
    parameters.separating_distance = 10;
    EXPECT_TRUE(coherence.next_parameters(parameters).seeds.empty()) << "frame 0 is placed on its own";

    // Frame 0: two long lines around a stub shorter than two distances.
    std::vector<Streamline> const first = {straight(0, 100), straight(10, 19), straight(20, 60)};
    std::vector<int> const own(3, own_seed);
    auto const ids0 = coherence.record(first, own);
    EXPECT_EQ(std::vector<std::size_t>(ids0.begin(), ids0.end()), (std::vector<std::size_t>{0, 1, 2}));

    run::PlacementParameters const next = coherence.next_parameters(parameters);
    EXPECT_EQ(next.seeds, (std::vector<Point2>{{50, 0}, {30, 20}}));
    EXPECT_EQ(next.seed_clearance, SeedClearance::stop_distance);

    // Frame 1 grew the second seed first, a line of its own, then the first seed.
    std::vector<Streamline> const second = {straight(21, 60), straight(12, 40), straight(1, 100)};
    auto const ids1 = coherence.record(second, std::vector<int>{1, own_seed, 0});
    EXPECT_EQ(std::vector<std::size_t>(ids1.begin(), ids1.end()), (std::vector<std::size_t>{2, 3, 0}));

    coherence.restart();
    EXPECT_TRUE(coherence.next_parameters(parameters).seeds.empty());
    auto const ids2 = coherence.record(first, own);
    EXPECT_EQ(std::vector<std::size_t>(ids2.begin(), ids2.end()), (std::vector<std::size_t>{4, 5, 6}))
        << "identities are never used twice";
}

// The even mode's fill spaces lines closer: lines up to eight separating
// distances long are left to it; the classic mode carries from two.
TEST(CoherentSeries, EachModeCarriesItsLongerLines) {
    struct Case {
        PlacementMode mode;
        std::vector<Point2> seeds;
    } const cases[] = {
        {PlacementMode::classic, {{25, 10}, {45, 20}, {50, 30}}},
        {PlacementMode::even, {{45, 20}, {50, 30}}},
    };
    for (Case const& c : cases) {
        series::CoherentSeries coherence;
        run::PlacementParameters parameters;
        parameters.separating_distance = 10;
        parameters.mode = c.mode;
        std::vector<Streamline> const lines = {straight(0, 19), straight(10, 50), straight(20, 90), straight(30, 100)};
        coherence.record(lines, std::vector<int>(lines.size(), own_seed));
        EXPECT_EQ(coherence.next_parameters(parameters).seeds, c.seeds) << run::mode_name(c.mode);
    }
}

TEST(CoherentSeries, HalfWayAlongIsMeasuredOnTheArc) {
    Streamline const bent = {{0, 0}, {3, 0}, {3, 1}};
    EXPECT_EQ(series::half_way_along(bent), (Point2{2, 0}));
    EXPECT_EQ(series::half_way_along(Streamline{{4, 5}}), (Point2{4, 5}));
    EXPECT_EQ(series::half_way_along(Streamline{}), (Point2{}));
}

}  // namespace
}  // namespace corvane::testing
