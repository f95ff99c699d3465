// The quality report of whole placements on the bundled examples, at
// separating distances 12, 6 and 3, in both modes. The report is to take no
// longer than the placement it judges: the counter vs_placement is the
// report's time over the placement's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bench/example_fields.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/quality_report.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

using bench::example;

// Times the report on the placement of `field` at d in `mode`.
void time_report(benchmark::State& state, RegularGridField const& field, double d, PlacementMode mode) {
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

void BM_QualityReport(benchmark::State& state, std::string const& name, double d, PlacementMode mode) {
    time_report(state, example(name), d, mode);
}

// The turbulence example with a round island of masked nodes in its middle,
// a third of the domain across: the report leaves the land out of coverage
// and density.
RegularGridField const& island_field() {
    static RegularGridField const field = [] {
        RegularGridField const& f = example("turbulence.vec");
        std::vector<Vector2> samples = f.samples();
        std::vector<std::uint8_t> mask(samples.size(), 0);
        double const nan = std::numeric_limits<double>::quiet_NaN();
        for (std::int32_t j = 0; j < f.y_samples(); ++j)
            for (std::int32_t i = 0; i < f.x_samples(); ++i) {
                double const x = static_cast<double>(i) / (f.x_samples() - 1) - 0.5;
                double const y = static_cast<double>(j) / (f.y_samples() - 1) - 0.5;
                if (x * x + y * y > 1.0 / 36.0) continue;
                std::size_t const k =
                    static_cast<std::size_t>(j) * static_cast<std::size_t>(f.x_samples()) + static_cast<std::size_t>(i);
                samples[k] = {nan, nan};
                mask[k] = 1;
            }
        return RegularGridField(std::move(samples), f.x_samples(), f.y_samples(), DataFrame{}, std::move(mask));
    }();
    return field;
}

void BM_QualityReportMasked(benchmark::State& state, double d) {
    time_report(state, island_field(), d, PlacementMode::even);
}

void register_all() {
    for (double d : {12.0, 6.0, 3.0})
        benchmark::RegisterBenchmark(
            ("quality_report/even/turbulence-island/d" + std::to_string(static_cast<int>(d))).c_str(),
            [d](benchmark::State& state) { BM_QualityReportMasked(state, d); })
            ->Unit(benchmark::kMillisecond);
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

// The comma expression runs the registration during static initialisation and leaves 0 as the
// value.
int const registered = (register_all(), 0);

}  // namespace
