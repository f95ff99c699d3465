// Masked fields: the direction beside masked nodes, whole placements over a
// field with an island and PIV-like dropouts, and filling the dropouts.
//
// The masked field is the turbulence example (128 x 128) with a disc of
// radius 20 nodes masked off its centre, the island, and 1 % of the other
// nodes masked at random, the dropouts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/example_fields.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

// The samples and mask of `field` with an island and dropouts; `dropouts`
// is the share of the other nodes masked.
struct MaskedSamples {
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask;
    std::int32_t nx, ny;
};

MaskedSamples masked_samples(RegularGridField const& field, double dropouts) {
    MaskedSamples m{field.samples(), std::vector<std::uint8_t>(field.samples().size(), 0), field.x_samples(),
                    field.y_samples()};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (std::int32_t j = 0; j < m.ny; ++j)
        for (std::int32_t i = 0; i < m.nx; ++i) {
            bool const island = std::hypot(i - 0.4 * m.nx, j - 0.55 * m.ny) < 20.0;
            if (!island && !(share(rng) < dropouts)) continue;
            std::size_t const k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(m.nx) + static_cast<std::size_t>(i);
            m.mask[k] = 1;
            m.samples[k] = {NAN, NAN};
        }
    return m;
}

RegularGridField masked_turbulence(std::int32_t fill_gaps = 0) {
    MaskedSamples m = masked_samples(bench::example("turbulence.vec"), 0.01);
    RegularGridField field(std::move(m.samples), m.nx, m.ny, DataFrame{}, std::move(m.mask));
    field.fill_gaps(fill_gaps);
    return field;
}

RegularGridField const& masked_field() {
    static RegularGridField const field = masked_turbulence();
    return field;
}

// Random points of the masked field, in the cells beside masked nodes (the
// path that renormalises the blend) or anywhere.
void BM_direction_at_masked(benchmark::State& state) {
    RegularGridField const& field = masked_field();
    bool const beside_only = state.range(0) != 0;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> x(0.0, field.width()), y(0.0, field.height());
    std::vector<Point2> points;
    double const dx = field.width() / (field.x_samples() - 1), dy = field.height() / (field.y_samples() - 1);
    while (points.size() < 4096) {
        Point2 const p{x(rng), y(rng)};
        std::int32_t const i = std::min(static_cast<std::int32_t>(p.x / dx), field.x_samples() - 2);
        std::int32_t const j = std::min(static_cast<std::int32_t>(p.y / dy), field.y_samples() - 2);
        bool const beside = field.is_masked_node(i, j) || field.is_masked_node(i + 1, j) ||
                            field.is_masked_node(i, j + 1) || field.is_masked_node(i + 1, j + 1);
        if (!beside_only || (beside && !field.is_in_masked_cell(p))) points.push_back(p);
    }
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.direction_at(points[k]));
        k = (k + 1) & (points.size() - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_direction_at_masked)->ArgName("beside_mask_only")->Arg(0)->Arg(1);

// Whole placements over the masked field at distance 6, both modes, with
// the dropouts kept (fill 0) or filled (fill 1).
void BM_masked_placement(benchmark::State& state) {
    PlacementMode const mode = state.range(0) != 0 ? PlacementMode::even : PlacementMode::classic;
    RegularGridField const field = masked_turbulence(static_cast<std::int32_t>(state.range(1)));
    StreamlineIntegrator const integrator(1.0);
    std::size_t streamlines = 0;
    for (auto _ : state) {
        StreamlinePlacement const placement(field, integrator, {.separating_distance = 6.0, .mode = mode});
        streamlines = placement.streamlines().size();
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
}
BENCHMARK(BM_masked_placement)
    ->ArgNames({"even", "fill"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Filling 1 % dropouts of a 2048 x 2048 field (about 42,000 gaps) beside an
// island that stays; the copy of the samples each run is not timed.
void BM_fill_gaps_2048(benchmark::State& state) {
    constexpr std::int32_t n = 2048;
    std::vector<Vector2> smooth(static_cast<std::size_t>(n) * n);
    for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t i = 0; i < n; ++i)
            smooth[static_cast<std::size_t>(j) * n + i] = {std::sin(i / 100.0 + 2 * j / 100.0),
                                                           std::cos(3 * i / 100.0 - j / 100.0)};
    MaskedSamples const base = masked_samples(RegularGridField(std::move(smooth), n, n), 0.01);
    std::size_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RegularGridField field(base.samples, n, n, DataFrame{}, base.mask);
        state.ResumeTiming();
        filled = field.fill_gaps(static_cast<std::int32_t>(state.range(0)));
        benchmark::DoNotOptimize(field.samples().data());
        state.PauseTiming();
        { RegularGridField const gone = std::move(field); }
        state.ResumeTiming();
    }
    state.counters["filled"] = static_cast<double>(filled);
}
BENCHMARK(BM_fill_gaps_2048)->ArgName("widest")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
