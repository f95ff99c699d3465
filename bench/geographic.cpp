// --geographic and geographic=True: the lon/lat field's sinusoidal view,
// made once per placement, and the lines mapped back.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "geographic/sinusoidal_view.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

// A swirling basin over 80 degrees of longitude and 60 of latitude, n by n nodes.
RegularGridField basin(std::int32_t n) {
    // Both factors are widened before multiplying, since n * n in 32 bits would overflow from n =
    // 46341.
    std::vector<Vector2> samples(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i) {
            // Needs n of at least 2, as n - 1 divides. Dividing by n - 1 puts node 0 at phase 0
            // and the last node at 2 pi, one full period each way.
            double const x = 2.0 * std::numbers::pi * i / (n - 1);
            double const y = 2.0 * std::numbers::pi * j / (n - 1);
            samples[static_cast<std::size_t>(j) * n + i] = {std::sin(x) * std::cos(y), -std::cos(x) * std::sin(y)};
        }
    // The steps also divide by n - 1, so the nodes run from -40 to 40 in longitude and 10 to 70 in
    // latitude at any n.
    return {std::move(samples), n, n, DataFrame{-40.0, 10.0, 80.0 / (n - 1), 60.0 / (n - 1)}, {}};
}

void BM_SinusoidalView(benchmark::State& state) {
    RegularGridField const field = basin(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(geographic::sinusoidal_view(field));
    // Items are nodes: 262 144 an iteration at n = 512, and 16 times that at 2048, so the two
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_SinusoidalView)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_StreamlinesBackOnLonLat(benchmark::State& state) {
    RegularGridField const field = basin(512);
    geographic::SinusoidalView const view = geographic::sinusoidal_view(field);
    StreamlineIntegrator const integrator(1.0);
    PlacementSettings settings;
    settings.separating_distance = 12.0;
    StreamlinePlacement const placement(*view.field, integrator, settings);
    // Copied before the loop, so that only the mapping back is timed, not the view, the placement
    // or this copy.
    std::vector<std::vector<Point2>> const lines(placement.streamlines().begin(), placement.streamlines().end());
    for (auto _ : state)
        benchmark::DoNotOptimize(geographic::streamlines_on(field, *view.field, view.central_longitude, lines));
}
BENCHMARK(BM_StreamlinesBackOnLonLat)->Unit(benchmark::kMicrosecond);

}  // namespace
