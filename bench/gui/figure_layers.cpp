// What the desktop view prepares for its new layers, without a window: the
// masked cells of a large field (once per opened field), the arrowheads of
// a placement (again whenever the placement or the zoom changes) and the
// colour of every streamline point (every paint with Colour by magnitude).

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "display/figure_layers.h"
#include "display/masked_cells.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

// n × n nodes of a rotation with a disc of a quarter of the side masked.
RegularGridField masked_disc(std::int32_t n) {
    std::size_t const count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<Vector2> samples(count);
    std::vector<std::uint8_t> mask(count, 0);
    double const c = (n - 1) / 2.0;
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i) {
            std::size_t const k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
            mask[k] = std::hypot(i - c, j - c) < n / 8.0;
            samples[k] = mask[k] ? Vector2(std::nan(""), std::nan("")) : Vector2(-(j - c), i - c);
        }
    return RegularGridField(std::move(samples), n, n, DataFrame{}, std::move(mask));
}

void BM_FindMaskedCells(benchmark::State& state) {
    RegularGridField const field = masked_disc(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FindMaskedCells(field));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_FindMaskedCells)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

struct Turbulence {
    std::unique_ptr<RegularGridField> field;
    std::unique_ptr<StreamlineIntegrator> integrator;
    std::unique_ptr<StreamlinePlacement> placement;
};

Turbulence const& turbulence() {
    static Turbulence const made = [] {
        Turbulence t;
        VecReadResult read = read_vec_file(std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec");
        if (!read) throw std::runtime_error(read.error);
        t.field = std::move(read.field);
        t.integrator = std::make_unique<StreamlineIntegrator>(1.0);
        t.placement = std::make_unique<StreamlinePlacement>(
            *t.field, *t.integrator,
            PlacementSettings{.separating_distance = 6.0, .saturation_ratio = 1.6, .sampling_step = 1});
        return t;
    }();
    return made;
}

std::int64_t points_of(StreamlinePlacement const& placement) {
    std::int64_t n = 0;
    for (Streamline const& s : placement.streamlines()) n += static_cast<std::int64_t>(s.size());
    return n;
}

// A 3-pixel line in a 400-pixel view of the 512-unit domain, at Fit.
void BM_PlaceStreamlineArrows(benchmark::State& state) {
    Turbulence const& t = turbulence();
    for (auto _ : state) {
        StreamlineArrows arrows;
        benchmark::DoNotOptimize(arrows.Place(t.placement.get(), geometry_of(*t.placement), 6.0, 4.7, 1.0));
    }
    state.SetItemsProcessed(state.iterations() * points_of(*t.placement));
}
BENCHMARK(BM_PlaceStreamlineArrows)->Unit(benchmark::kMillisecond);

void BM_ColourEveryPoint(benchmark::State& state) {
    Turbulence const& t = turbulence();
    MagnitudeColouring const colouring(*t.field);
    for (auto _ : state) {
        unsigned sum = 0;
        for (Streamline const& s : t.placement->streamlines())
            for (Point2 const p : s) sum += colouring.colour_at(p).g;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points_of(*t.placement));
}
BENCHMARK(BM_ColourEveryPoint)->Unit(benchmark::kMillisecond);

}  // namespace
