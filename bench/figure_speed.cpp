// Writing the figures of a large placement against the placement's own time:
// a 2048 x 2048 turbulence field made by corvane-make-field, placed in even
// mode at 0.1 % spacing (about 28 000 streamlines, 2.3 million points).
// Target: a PNG or PDF costs at most BM_place_2048_even, and with every
// style option on (colour by magnitude, arrows, colour bar; tapered or not)
// at most 1.5 times that. The figure model is built inside the timing, as a
// door builds it.
//
// One run prints both sides: each figure's best time over its iterations
// (best_s), the placement's best time in this run (placement_s: of
// BM_place_2048_even's repetitions, and of the placement the figures draw,
// built once when the first of them starts), their ratio (x_placement) and
// the target for it (limit). On a shared machine the best of several is the
// fairest reading of each.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/counting_buffer.h"

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "render/figure.h"

namespace {

using namespace corvane;

constexpr double separating_distance = 0.512;  // 0.1 % of the domain's 512

RegularGridField const& turbulence_2048() {
    static std::unique_ptr<RegularGridField> const field = [] {
        std::filesystem::path const path =
            std::filesystem::temp_directory_path() / ("corvane-bench-turbulence-" + std::to_string(getpid()) + ".vec");
        std::string const command =
            std::string(CORVANE_MAKE_FIELD_BINARY) + " turbulence --size 2048 2048 --seed 1 '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot run " + command);
        VecReadResult read = read_vec_file(path.string());
        std::filesystem::remove(path);
        if (!read) throw std::runtime_error(read.error);
        return std::move(read.field);
    }();
    return *field;
}

PlacementSettings even_settings() {
    PlacementSettings settings;
    settings.separating_distance = separating_distance;
    settings.mode = PlacementMode::even;
    return settings;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The best placement time seen in this run.
double best_placement_seconds = std::numeric_limits<double>::infinity();

void placed_in(double seconds) { best_placement_seconds = std::min(best_placement_seconds, seconds); }

StreamlinePlacement const& placement_2048() {
    static StreamlineIntegrator const integrator(1.0);
    RegularGridField const& field = turbulence_2048();
    static Clock::time_point const start = Clock::now();
    static StreamlinePlacement const placement(field, integrator, even_settings());
    static bool const timed = (placed_in(seconds_since(start)), true);
    (void)timed;
    return placement;
}

void BM_place_2048_even(benchmark::State& state) {
    RegularGridField const& field = turbulence_2048();
    StreamlineIntegrator const integrator(1.0);
    std::size_t lines = 0;
    for (auto _ : state) {
        Clock::time_point const start = Clock::now();
        StreamlinePlacement const placement(field, integrator, even_settings());
        placed_in(seconds_since(start));
        lines = placement.streamlines().size();
    }
    state.counters["streamlines"] = static_cast<double>(lines);
}
BENCHMARK(BM_place_2048_even)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

enum class Look { plain, styled, tapered_styled };

void BM_figure_2048_even(benchmark::State& state, render::FigureFormat format, Look look) {
    PlacementGeometry const geometry = geometry_of(placement_2048());
    render::FigureInput input;
    input.geometry = geometry;
    input.field = &turbulence_2048();
    input.separating_distance = separating_distance;
    render::FigureStyle style;
    // As corvane-place draws them: the plain SVG as it always was, every
    // other figure with its sizes inside the spacing.
    if (format == render::FigureFormat::svg && look == Look::plain) style = render::FigureStyle::plain_svg();
    else style.fit_to_spacing = true;
    if (look != Look::plain) {
        style.colour_by_magnitude = true;
        style.arrows = true;
        style.colorbar = true;
        style.taper = look == Look::tapered_styled;
    }
    std::size_t bytes = 0;
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        Clock::time_point const start = Clock::now();
        render::FigureResult const built = render::make_figure(input, style);
        if (!built) {
            state.SkipWithError(built.error.c_str());
            return;
        }
        bench::CountingBuffer buffer;
        std::ostream stream(&buffer);
        benchmark::DoNotOptimize(render::write_figure(stream, format, *built.figure));
        best = std::min(best, seconds_since(start));
        bytes += buffer.bytes;
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1e6;
    state.counters["best_s"] = best;
    state.counters["placement_s"] = best_placement_seconds;
    state.counters["x_placement"] = best / best_placement_seconds;
    if (format == render::FigureFormat::png || format == render::FigureFormat::pdf)
        state.counters["limit"] = look == Look::plain ? 1.0 : 1.5;
}

using F = render::FigureFormat;
BENCHMARK_CAPTURE(BM_figure_2048_even, png_plain, F::png, Look::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, png_styled, F::png, Look::styled)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, png_tapered_styled, F::png, Look::tapered_styled)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, pdf_plain, F::pdf, Look::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, pdf_styled, F::pdf, Look::styled)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, pdf_tapered_styled, F::pdf, Look::tapered_styled)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, svg_plain, F::svg, Look::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure_2048_even, svg_styled, F::svg, Look::styled)->Unit(benchmark::kMillisecond);

}  // namespace
