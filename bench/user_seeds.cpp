// Placements that start from user seeds: the middle point of every line of
// an earlier placement of the same field, as a series of frames seeds each
// frame from the one before (user_seeds/...), and one-way placements without
// seeds (one_way/...). Both in either mode on the bundled examples at
// separating distance 6.
//
// Counters: streamlines, the seeds given, those placed (the rest too close to
// an earlier line), and the time against the same placement without seeds.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/example_fields.h"
#include "bench/timed_placement.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

using bench::example;
using bench::placement_seconds;
using bench::timed_placement;

constexpr double distance = 6.0;

void BM_UserSeeds(benchmark::State& state, std::string const& name, PlacementMode mode) {
    RegularGridField const& field = example(name);
    StreamlineIntegrator const integrator(1.0);
    PlacementSettings settings{.separating_distance = distance, .mode = mode};
    std::vector<Point2> seeds;
    {
        StreamlinePlacement const earlier(field, integrator, settings);
        for (Streamline const& s : earlier.streamlines()) seeds.push_back(s[s.size() / 2]);
    }
    double const plain = placement_seconds(field, integrator, settings);
    settings.seeds = seeds;
    double seeded = 0;
    std::size_t streamlines = 0, placed = 0;
    for (auto _ : state) {
        seeded += timed_placement(field, integrator, settings, [&](StreamlinePlacement const& placement) {
            streamlines = placement.streamlines().size();
            placed = 0;
            for (SeedOutcome const outcome : placement.seed_outcomes()) placed += outcome == SeedOutcome::placed;
        });
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["seeds"] = static_cast<double>(seeds.size());
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["vs_unseeded"] = seeded / static_cast<double>(state.iterations()) / plain;
}

void BM_OneWay(benchmark::State& state, std::string const& name, PlacementMode mode) {
    RegularGridField const& field = example(name);
    StreamlineIntegrator const integrator(1.0);
    PlacementSettings settings{.separating_distance = distance, .mode = mode};
    double const both = placement_seconds(field, integrator, settings);
    settings.direction = IntegrationDirection::forward;
    double forward = 0;
    std::size_t streamlines = 0;
    for (auto _ : state) {
        forward += timed_placement(field, integrator, settings, [&](StreamlinePlacement const& placement) {
            streamlines = placement.streamlines().size();
        });
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["vs_both_ways"] = forward / static_cast<double>(state.iterations()) / both;
}

void register_all() {
    for (char const* name : {"vortex.vec", "turbulence.vec"})
        for (PlacementMode mode : {PlacementMode::classic, PlacementMode::even}) {
            std::string const suffix = std::string(mode == PlacementMode::even ? "even/" : "classic/") + name;
            benchmark::RegisterBenchmark(("user_seeds/" + suffix).c_str(), [name, mode](benchmark::State& state) {
                BM_UserSeeds(state, name, mode);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("one_way/" + suffix).c_str(), [name, mode](benchmark::State& state) {
                BM_OneWay(state, name, mode);
            })->Unit(benchmark::kMillisecond);
        }
}

int const registered = (register_all(), 0);

}  // namespace
