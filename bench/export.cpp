// Throughput of the exporters on a realistic placement: 2000 streamlines of
// 200 points each (400 000 points), smooth curves over a 512 x 512 domain
// with coordinates that use all six significant digits.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_buffer.h"

#include "export/placement_file.h"

namespace {

using namespace corvane;

// Built once, on the first call, and shared by the benchmarks. Nothing in it is random, so
// separate runs write the same data and can be compared.
std::vector<std::vector<Point2>> const& synthetic_streamlines() {
    static std::vector<std::vector<Point2>> const streamlines = [] {
        std::vector<std::vector<Point2>> result(2000);
        for (std::size_t s = 0; s < result.size(); ++s) {
            double const phase = 0.37 * static_cast<double>(s);
            double x = std::fmod(97.13 * static_cast<double>(s), 512.0);
            double y = std::fmod(53.71 * static_cast<double>(s), 512.0);
            result[s].reserve(200);
            for (int k = 0; k < 200; ++k) {
                result[s].emplace_back(x, y);
                double const angle = phase + 0.02 * k;
                // Adding 512 before fmod keeps the result from going negative: x = 0.3 with a
                // cosine of -1 gives 511.3, not -0.7.
                x = std::fmod(x + std::cos(angle) + 512.0, 512.0);
                y = std::fmod(y + std::sin(angle) + 512.0, 512.0);
            }
        }
        return result;
    }();
    return streamlines;
}

PlacementGeometry synthetic_geometry() { return {{{0.0, 0.0}, {512.0, 512.0}}, synthetic_streamlines()}; }

using bench::CountingBuffer;

void BM_write(benchmark::State& state, ExportFormat format) {
    // Made before the loop, so its cost is not timed.
    PlacementGeometry const geometry = synthetic_geometry();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer starts at zero, so its count is the size of one output.
        CountingBuffer buffer;
        std::ostream stream(&buffer);
        benchmark::DoNotOptimize(write_placement(stream, format, geometry));
        bytes += buffer.bytes;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // The sum over the iterations is divided back to one file: 3 iterations of 8 000 000 bytes
    // give 8.
    state.counters["file_MB"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1e6;
}

BENCHMARK_CAPTURE(BM_write, ascii_2000x200, ExportFormat::ascii)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_write, eps_2000x200, ExportFormat::eps)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_write, eps_tapered_2000x200, ExportFormat::eps_tapered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_write, vtk_2000x200, ExportFormat::vtk)->Unit(benchmark::kMillisecond);

// The same through a real file: temporary, close, rename.
void BM_save_ascii_file(benchmark::State& state) {
    PlacementGeometry const geometry = synthetic_geometry();
    std::string const path = (std::filesystem::temp_directory_path() / "corvane_bench_export.stl").string();
    for (auto _ : state) {
        SaveResult const result = save_placement_file(path, ExportFormat::ascii, geometry);
        if (!result) state.SkipWithError(result.error.c_str());
    }
    std::error_code ec;
    // Iterations save to the same path, so one size times the iteration count is the total. The
    // size must be read before the file is removed.
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path, ec)) * state.iterations());
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_save_ascii_file)->Name("BM_save_file/ascii_2000x200")->Unit(benchmark::kMillisecond);

}  // namespace
