// Reading data fields from the page cache: a float32 2048 x 2048 field as
// .npy, as .npz (stored and deflated) and as x y u v column text, all
// written by NumPy itself, and a named scalar of an .npz beside its field. Each benchmark reports the bytes read per
// second and, as counters, the peak memory of one read beside the samples and the file's size (Linux's high-water mark
// of the resident set, reset before the read).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "formats/read_field.h"
#include "numpy_files.h"

namespace {

using namespace corvane;

constexpr int side = 2048;

// The files, written once by NumPy.
bench::NumpyFiles const& field_files() {
    static bench::NumpyFiles const files(
        "corvane_bench_formats",
        "import numpy as np, sys\n"
        "n = " +
            std::to_string(side) +
            "\n"
            "d = sys.argv[1]\n"
            "x = np.linspace(-3, 3, n); X, Y = np.meshgrid(x, x)\n"
            "u = (-Y + 0.4 * np.sin(1.3 * X)).astype(np.float32)\n"
            "v = (X - 0.3 * np.cos(0.7 * Y)).astype(np.float32)\n"
            "np.save(d + '/field.npy', np.stack([u, v], axis=-1))\n"
            "np.savez(d + '/stored.npz', u=u, v=v, x=x, y=x)\n"
            "np.savez_compressed(d + '/deflated.npz', u=u, v=v, x=x, y=x)\n"
            "np.savez(d + '/scalar.npz', u=u, v=v, x=x, y=x, speed=np.hypot(u, v))\n"
            "rows = np.column_stack([X.ravel(), Y.ravel(), u.ravel(), v.ravel()])\n"
            "np.savetxt(d + '/field.csv', rows, fmt=['%.6g', '%.6g', '%.9g', '%.9g'], delimiter=',', header='x,y,u,v', "
            "comments='')\n");
    return files;
}

long resident_high_water_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void reset_high_water() { std::ofstream("/proc/self/clear_refs") << "5"; }

void read_file(benchmark::State& state, char const* name) {
    std::string const path = field_files().path(name);
    double const file_bytes = static_cast<double>(std::filesystem::file_size(path));
    formats::read_field(path);  // into the page cache
    double peak_mb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_high_water();
        long const before = resident_kb();
        state.ResumeTiming();
        formats::FieldReadResult read = formats::read_field(path);
        if (!read) {
            state.SkipWithError(read.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(read.field.get());
        state.PauseTiming();
        peak_mb = std::max(peak_mb, (resident_high_water_kb() - before) / 1024.0);
        read.field.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
    state.counters["file_MB"] = file_bytes / (1 << 20);
    state.counters["samples_MB"] = static_cast<double>(side) * side * sizeof(Vector2) / (1 << 20);
    state.counters["peak_MB"] = peak_mb;
}

// A scalar beside the field, as --color-by NAME reads it: the field's
// reader once more, the named member as both components.
void BM_ReadNpzNamedScalar(benchmark::State& state) {
    std::string const path = field_files().path("scalar.npz");
    formats::FieldReadResult const field = formats::read_field(path);
    if (!field) {
        state.SkipWithError(field.error.c_str());
        return;
    }
    for (auto _ : state) {
        formats::ScalarReadResult const scalar =
            formats::read_named_scalar(path, {}, "speed", *field.field, "--color-by");
        if (!scalar) {
            state.SkipWithError(scalar.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(scalar.values.data());
    }
    state.counters["values_MB"] = static_cast<double>(side) * side * sizeof(double) / (1 << 20);
}

void BM_ReadNpy(benchmark::State& state) { read_file(state, "field.npy"); }
void BM_ReadNpzStored(benchmark::State& state) { read_file(state, "stored.npz"); }
void BM_ReadNpzDeflated(benchmark::State& state) { read_file(state, "deflated.npz"); }
void BM_ReadColumnText(benchmark::State& state) { read_file(state, "field.csv"); }

BENCHMARK(BM_ReadNpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNpzStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNpzDeflated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumnText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNpzNamedScalar)->Unit(benchmark::kMillisecond);

}  // namespace
