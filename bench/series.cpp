// A time series: reading one frame of a stack against reading the same
// field alone (a frame of a deflated .npz inflates the members up to it),
// and placing every frame of a 20-frame series at 256 x 256 through the
// frame source, as corvane-place --frames does, with the figure of each
// frame piped into ffmpeg for a movie when ffmpeg is installed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "export/placement_file.h"
#include "field/streamline_integrator.h"
#include "numpy_files.h"
#include "placement/streamline_placement.h"
#include "render/figure.h"
#include "series/frame_source.h"
#include "series/movie_writer.h"

namespace {

using namespace corvane;

constexpr int frames = 20;
constexpr int side = 256;

// The series, written once by NumPy.
bench::NumpyFiles const& series_files() {
    static bench::NumpyFiles const files("corvane_bench_series",
                                         "import numpy as np, sys\n"
                                         "n, nt, d = " +
                                             std::to_string(side) + ", " + std::to_string(frames) +
                                             ", sys.argv[1]\n"
                                             "x = np.linspace(0, 8 * np.pi, n); X, Y = np.meshgrid(x, x)\n"
                                             "u = np.array([np.sin(X + 0.05 * t) * np.cos(Y) for t in range(nt)])\n"
                                             "v = np.array([-np.cos(X + 0.05 * t) * np.sin(Y) for t in range(nt)])\n"
                                             "np.savez(d + '/stored.npz', u=u, v=v, x=x, y=x)\n"
                                             "np.savez_compressed(d + '/deflated.npz', u=u, v=v, x=x, y=x)\n"
                                             "np.savez(d + '/alone.npz', u=u[nt // 2], v=v[nt // 2], x=x, y=x)\n");
    return files;
}

void BM_read_one_field(benchmark::State& state) {
    std::string const path = series_files().path("alone.npz");
    for (auto _ : state) benchmark::DoNotOptimize(formats::read_field(path));
}
BENCHMARK(BM_read_one_field)->Unit(benchmark::kMillisecond);

void BM_read_middle_frame(benchmark::State& state) {
    std::string const path = series_files().path(state.range(0) ? "deflated.npz" : "stored.npz");
    state.SetLabel(state.range(0) ? "deflated" : "stored");
    formats::ReadOptions options;
    options.series_index = frames / 2;
    for (auto _ : state) benchmark::DoNotOptimize(formats::read_field(path, options));
}
BENCHMARK(BM_read_middle_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every frame read and placed (and, with range(0) = 1, drawn into an MP4).
void BM_place_series(benchmark::State& state) {
    bool const movie = state.range(0) != 0;
    if (movie && std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    std::string const movie_path = series_files().path("series.mp4");
    StreamlineIntegrator const integrator(1.0);
    PlacementSettings settings;
    settings.separating_distance = 6.0;
    for (auto _ : state) {
        series::FrameSource source = series::FrameSource::along_axis(series_files().path("stored.npz"), {}, "");
        series::FrameSource::Opened opened = source.open();
        if (!opened) state.SkipWithError(opened.error.c_str());
        series::MovieWriter writer;
        if (movie) writer.start(movie_path, series::MovieKind::mp4, 10);
        for (std::size_t k = 0; k < source.count(); ++k) {
            run::FieldInput read = k == 0 ? std::move(opened.first) : source.read(k);
            StreamlinePlacement const placement(*read.field, integrator, settings);
            if (!movie) continue;
            render::FigureInput input;
            input.geometry = geometry_of(placement);
            input.separating_distance = settings.separating_distance;
            render::FigureStyle style;
            style.width = 512;
            render::FigureResult const built = render::make_figure(input, style);
            writer.add_frame(render::figure_bytes(render::FigureFormat::png, *built.figure));
        }
        if (movie) writer.finish();
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_place_series)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("movie")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
