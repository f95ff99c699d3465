// The figure backends on their two sizing cases: about a million points
// drawn into a 4000-pixel PNG (target: at most 1 s; with axes, labels and a
// title, a few milliseconds more at most; coloured by a quantity of the
// file's, widths by one, or with land, about what colouring by the
// magnitude and the taper cost), and the tapered SVG of
// the turbulence example at the default separating distance (target: at
// most 1 MB, reported as file_MB).

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_buffer.h"

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "render/figure.h"

namespace {

using namespace corvane;

// About a million points laid out like a dense placement: 512 wavy lines one
// unit apart, sampled every quarter unit (an integration step of 0.25), cut
// into streamlines of 200 points; 5120 streamlines, 1 024 000 points, in a
// shuffled order, as a placement jumps from cavity to cavity.
std::vector<std::vector<Point2>> const& million_points() {
    static std::vector<std::vector<Point2>> const streamlines = [] {
        std::vector<std::vector<Point2>> result;
        for (int row = 0; row < 512; ++row) {
            for (int piece = 0; piece < 10; ++piece) {
                std::vector<Point2>& line = result.emplace_back();
                line.reserve(200);
                for (int k = 0; k < 200; ++k) {
                    double const x = 0.25 * (piece * 200 + k) * 512.0 / 500.0;
                    double const y = 0.5 + row + 0.45 * std::sin(x / 40.0 + 0.05 * row);
                    line.emplace_back(std::min(x, 512.0), y);
                }
            }
        }
        std::mt19937 random(42);
        std::shuffle(result.begin(), result.end(), random);
        return result;
    }();
    return streamlines;
}

// A uniform field over the same domain, for the styles that need one.
RegularGridField const& gentle_field() {
    static RegularGridField const field = [] {
        std::vector<Vector2> samples;
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) samples.emplace_back(1.0 + std::sin(0.1 * i), std::cos(0.1 * j));
        return RegularGridField(std::move(samples), 64, 64);
    }();
    return field;
}

using bench::CountingBuffer;

void run(benchmark::State& state, render::FigureFormat format, render::FigureInput const& input,
         render::FigureStyle const& style) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        render::FigureResult const built = render::make_figure(input, style);
        if (!built) {
            state.SkipWithError(built.error.c_str());
            return;
        }
        CountingBuffer buffer;
        std::ostream stream(&buffer);
        benchmark::DoNotOptimize(render::write_figure(stream, format, *built.figure));
        bytes += buffer.bytes;
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1e6;
}

// The gentle field with land: a disc of masked nodes in the middle and a
// strip along the left edge, about a fifth of the nodes.
RegularGridField const& field_with_land() {
    static RegularGridField const field = [] {
        std::vector<Vector2> samples;
        double const nan = std::nan("");
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                bool const land = i < 4 || std::hypot(i - 32.0, j - 32.0) < 12.0;
                samples.push_back(land ? Vector2{nan, nan} : Vector2{1.0 + std::sin(0.1 * i), std::cos(0.1 * j)});
            }
        return RegularGridField(std::move(samples), 64, 64);
    }();
    return field;
}

// A quantity of its own on the gentle field's nodes, as --color-by NAME gives one.
std::vector<double> const& temperature() {
    static std::vector<double> const values = [] {
        std::vector<double> result;
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) result.push_back(10.0 + 0.1 * i + std::sin(0.2 * j));
        return result;
    }();
    return values;
}

enum class Look {
    plain,
    magnitude,
    arrows,
    magnitude_and_arrows,
    tapered,
    axes,
    axes_colour_by_name,
    width_by_name,
    land
};

void BM_png_million_points(benchmark::State& state, Look look) {
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, million_points()};
    input.field = &gentle_field();
    input.separating_distance = 1.0;
    render::FigureStyle style;
    style.width = 4000;
    style.colour_by_magnitude = look == Look::magnitude || look == Look::magnitude_and_arrows;
    style.arrows = look == Look::arrows || look == Look::magnitude_and_arrows;
    style.taper = look == Look::tapered;
    if (look == Look::axes || look == Look::axes_colour_by_name)
        style.axes = {true, "x (m)", "y (m)", "A million points"};
    if (look == Look::axes_colour_by_name) {
        style.colour_by_magnitude = style.colorbar = true;
        style.colorbar_label = "temperature (degC)";
        input.colour_values = &temperature();
    }
    if (look == Look::width_by_name) {
        style.width_by_quantity = true;
        input.width_values = &temperature();
    }
    if (look == Look::land) input.field = &field_with_land();
    run(state, render::FigureFormat::png, input, style);
}
BENCHMARK_CAPTURE(BM_png_million_points, plain_4000px, Look::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, magnitude_4000px, Look::magnitude)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, arrows_4000px, Look::arrows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, magnitude_arrows_4000px, Look::magnitude_and_arrows)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, tapered_4000px, Look::tapered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, axes_4000px, Look::axes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, axes_colour_by_name_4000px, Look::axes_colour_by_name)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, width_by_name_4000px, Look::width_by_name)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_png_million_points, land_4000px, Look::land)->Unit(benchmark::kMillisecond);

// The same with axes and colour by a quantity as PDF and SVG, where the
// texts stay text.
void BM_vector_axes_colour_by_name(benchmark::State& state, render::FigureFormat format) {
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, million_points()};
    input.field = &field_with_land();
    input.colour_values = &temperature();
    render::FigureStyle style;
    style.axes = {true, "x (m)", "y (m)", "A million points"};
    style.colour_by_magnitude = style.colorbar = true;
    run(state, format, input, style);
}
BENCHMARK_CAPTURE(BM_vector_axes_colour_by_name, pdf, render::FigureFormat::pdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vector_axes_colour_by_name, svg, render::FigureFormat::svg)->Unit(benchmark::kMillisecond);

void BM_pdf_million_points(benchmark::State& state) {
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, million_points()};
    run(state, render::FigureFormat::pdf, input, render::FigureStyle{});
}
BENCHMARK(BM_pdf_million_points)->Unit(benchmark::kMillisecond);

void BM_svg_turbulence(benchmark::State& state, bool tapered) {
    VecReadResult const read = read_vec_file(std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec");
    if (!read) throw std::runtime_error(read.error);
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(*read.field, integrator,
                                        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1});
    render::FigureInput input;
    input.geometry = geometry_of(placement);
    render::FigureStyle style = render::FigureStyle::plain_svg();
    style.taper = tapered;
    style.round_caps = tapered;
    run(state, render::FigureFormat::svg, input, style);
}
BENCHMARK_CAPTURE(BM_svg_turbulence, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_svg_turbulence, tapered, true)->Unit(benchmark::kMillisecond);

}  // namespace
