// Placements whose lines run through other lines, as streamplot's unbroken
// lines do (a stop distance of 0, every pass capped at four domain sides,
// streamplot's default maxlength), in either mode on the bundled examples at
// separating distance 12.
//
// Counters: streamlines, their points, and the time against the same
// placement with the mode's own stop distance.

#include <benchmark/benchmark.h>

#include <string>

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

void BM_UnbrokenLines(benchmark::State& state, std::string const& name, PlacementMode mode) {
    RegularGridField const& field = example(name);
    StreamlineIntegrator const integrator(1.0);
    PlacementSettings settings{.separating_distance = 12.0, .mode = mode};
    double const broken = placement_seconds(field, integrator, settings);
    settings.stop_distance = 0.0;
    settings.max_pass_length = 4.0 * 512.0;
    double unbroken = 0;
    std::size_t streamlines = 0, points = 0;
    for (auto _ : state) {
        unbroken += timed_placement(field, integrator, settings, [&](StreamlinePlacement const& placement) {
            streamlines = placement.streamlines().size();
            points = 0;
            for (Streamline const& line : placement.streamlines()) points += line.size();
        });
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["points"] = static_cast<double>(points);
    state.counters["vs_broken"] = unbroken / static_cast<double>(state.iterations()) / broken;
}

void register_all() {
    for (char const* name : {"vortex.vec", "turbulence.vec"})
        for (PlacementMode mode : {PlacementMode::classic, PlacementMode::even}) {
            std::string const suffix = std::string(mode == PlacementMode::even ? "even/" : "classic/") + name;
            benchmark::RegisterBenchmark(("unbroken_lines/" + suffix).c_str(), [name, mode](benchmark::State& state) {
                BM_UnbrokenLines(state, name, mode);
            })->Unit(benchmark::kMillisecond);
        }
}

int const registered = (register_all(), 0);

}  // namespace
