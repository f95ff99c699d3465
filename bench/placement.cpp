// Whole placements on the bundled examples at separating distances 12 (the
// default), 6 and 3 domain units, in both modes at their default ratios
// (placement/... classic, placement_even/... even). The even mode's time per
// accepted sample is to stay within 1.5 times the classic mode's.
//
// Counters per run: streamlines, accepted samples (points of all
// streamlines), triangulation vertices, time per accepted sample, and the
// ratio of the placement time to the time of merely tracing the same
// streamlines (one integrator step from every point): the floor no placement
// can beat. Those steps are independent of each other and overlap in the
// processor, where a growing line's steps each wait for the one before;
// vs_chained_tracing is the ratio to tracing as the placement must, each line
// stepped from its first point as many times as it has steps, every step
// from the one before.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/example_fields.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

using bench::example;

double tracing_seconds(RegularGridField const& field, StreamlineIntegrator const& integrator,
                       StreamlinePlacement const& placement) {
    auto const start = std::chrono::steady_clock::now();
    double sink = 0;
    for (Streamline const& s : placement.streamlines())
        for (std::size_t i = 0; i + 1 < s.size(); ++i) sink += integrator.step(s[i], field, false).x;
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double chained_tracing_seconds(RegularGridField const& field, StreamlineIntegrator const& integrator,
                               StreamlinePlacement const& placement) {
    auto const start = std::chrono::steady_clock::now();
    double sink = 0;
    for (Streamline const& s : placement.streamlines()) {
        if (s.empty()) continue;
        Point2 p = s.front();
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            Point2 const next = integrator.step(p, field, true);
            // Back onto the line where the trace leaves the domain, since
            // the next lookup needs a point inside it.
            p = field.is_in_domain(next) ? next : s[i + 1];
        }
        sink += p.x;
    }
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Placement(benchmark::State& state, std::string const& name, double separating_distance, PlacementMode mode) {
    RegularGridField const& field = example(name);
    StreamlineIntegrator const integrator(1.0);
    double placement_time = 0, trace_time = 0, chained_trace_time = 0;
    std::size_t streamlines = 0, samples = 0, vertices = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        StreamlinePlacement const placement(field, integrator,
                                            {.separating_distance = separating_distance, .mode = mode});
        placement_time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        trace_time += tracing_seconds(field, integrator, placement);
        chained_trace_time += chained_tracing_seconds(field, integrator, placement);
        streamlines = placement.streamlines().size();
        samples = 0;
        for (Streamline const& s : placement.streamlines()) samples += s.size();
        vertices = placement.triangulation_ref().number_of_vertices();
        state.ResumeTiming();
    }
    double const runs = static_cast<double>(state.iterations());
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["us_per_sample"] = placement_time / runs / static_cast<double>(samples) * 1e6;
    state.counters["vs_tracing"] = placement_time / trace_time;
    state.counters["vs_chained_tracing"] = placement_time / chained_trace_time;
}

void register_all() {
    for (char const* name : {"vortex.vec", "saddle.vec", "double_gyre.vec", "turbulence.vec"})
        for (double d : {12.0, 6.0, 3.0})
            for (PlacementMode mode : {PlacementMode::classic, PlacementMode::even})
                benchmark::RegisterBenchmark(
                    (std::string(mode == PlacementMode::even ? "placement_even/" : "placement/") + name + "/d" +
                     std::to_string(static_cast<int>(d)))
                        .c_str(),
                    [name, d, mode](benchmark::State& state) { BM_Placement(state, name, d, mode); })
                    ->Unit(benchmark::kMillisecond);
}

int const registered = (register_all(), 0);

}  // namespace
