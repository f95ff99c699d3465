// The quality report of whole placements on the bundled examples, at
// separating distances 12, 6 and 3, in both modes. The report is to take no
// longer than the placement it judges: the counter vs_placement is the
// report's time over the placement's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/example_fields.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/quality_report.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

using bench::example;

void BM_QualityReport(benchmark::State& state, std::string const& name, double d, PlacementMode mode) {
    RegularGridField const& field = example(name);
    StreamlineIntegrator const integrator(1.0);
    auto const start = std::chrono::steady_clock::now();
    StreamlinePlacement const placement(field, integrator, {.separating_distance = d, .mode = mode});
    double const placement_time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double report_time = 0;
    for (auto _ : state) {
        auto const begin = std::chrono::steady_clock::now();
        QualityReport const report = quality_report(placement.streamlines(), field, d);
        report_time += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(report.cov_max);
    }
    state.counters["vs_placement"] = report_time / static_cast<double>(state.iterations()) / placement_time;
}

void register_all() {
    for (char const* name : {"vortex.vec", "saddle.vec", "double_gyre.vec", "turbulence.vec"})
        for (double d : {12.0, 6.0, 3.0})
            for (PlacementMode mode : {PlacementMode::classic, PlacementMode::even})
                benchmark::RegisterBenchmark(
                    (std::string("quality_report/") + (mode == PlacementMode::even ? "even/" : "classic/") + name +
                     "/d" + std::to_string(static_cast<int>(d)))
                        .c_str(),
                    [name, d, mode](benchmark::State& state) { BM_QualityReport(state, name, d, mode); })
                    ->Unit(benchmark::kMillisecond);
}

int const registered = (register_all(), 0);

}  // namespace
