// Reading .vec files, and the two innermost operations of the placement:
// field evaluation and one integration step.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "support/examples.h"

namespace {

using namespace corvane;

// A smooth 1024 x 1024 field written the way the field tool writes files
// (%.9g, one pair a line), about 20 MB of text, in a temporary file that is
// removed at exit.
class LargeFieldFile {
public:
    // Written on the first call and shared by the read and the parse benchmark; the static's
    // destructor removes the file at normal exit.
    static LargeFieldFile const& get() {
        static LargeFieldFile const file;
        return file;
    }
    std::string const& path() const { return path_; }
    std::string const& text() const { return text_; }

private:
    // Keeps the text in memory as well as on disk, so one benchmark can parse it without file
    // access and both know its size.
    LargeFieldFile() {
        constexpr int n = 1024;
        text_ = std::to_string(n) + " " + std::to_string(n) + "\n";
        char line[64];
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                double const x = i / 100.0, y = j / 100.0;
                // Adding 0.0 turns a negative zero into plain 0, so it is not printed as "-0". A
                // %.9g number takes at most 16 characters, so a line needs at most 34 and the
                // terminating null, which fits in 64.
                int const length = std::snprintf(line, sizeof line, "%.9g %.9g\n", std::sin(x + 2 * y) + 0.0,
                                                 std::cos(3 * x - y) + 0.0);
                text_.append(line, static_cast<std::size_t>(length));
            }
        }
        // The process id keeps simultaneous runs from overwriting or removing each other's file.
        path_ =
            (std::filesystem::temp_directory_path() / ("corvane_bench_field_" + std::to_string(::getpid()) + ".vec"))
                .string();
        std::FILE* const f = std::fopen(path_.c_str(), "wb");
        // fclose is checked too, because buffered data may fail to reach the disk only at that
        // point.
        if (!f || std::fwrite(text_.data(), 1, text_.size(), f) != text_.size() || std::fclose(f) != 0)
            std::fprintf(stderr, "cannot write %s\n", path_.c_str());
    }
    ~LargeFieldFile() { std::remove(path_.c_str()); }

    std::string path_;
    std::string text_;
};

void BM_read_vec_file_1024x1024(benchmark::State& state) {
    LargeFieldFile const& file = LargeFieldFile::get();
    for (auto _ : state) {
        VecReadResult result = read_vec_file(file.path());
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.field.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.text().size()));
    // Integer division drops the fraction: 20 900 000 bytes are shown as 20 MB.
    state.SetLabel(std::to_string(file.text().size() / 1000000) + " MB file");
}
BENCHMARK(BM_read_vec_file_1024x1024)->Unit(benchmark::kMillisecond);

void BM_parse_vec_text_1024x1024(benchmark::State& state) {
    LargeFieldFile const& file = LargeFieldFile::get();
    for (auto _ : state) {
        VecReadResult result = parse_vec_text(file.text(), "bench.vec");
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.field.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.text().size()));
}
BENCHMARK(BM_parse_vec_text_1024x1024)->Unit(benchmark::kMillisecond);

// The static result owns the field, so the reference stays valid until exit. No benchmark state is
// at hand here to report a failed read to, so it ends the program.
RegularGridField const& turbulence_field() {
    static VecReadResult const result = read_vec_file(testing::example_path("turbulence.vec"));
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        std::abort();
    }
    return *result.field;
}

std::vector<Point2> random_points(RegularGridField const& field, std::size_t count) {
    // The fixed seed repeats the same points on each run, so timings compare like with like.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> x(0.0, field.width()), y(0.0, field.height());
    std::vector<Point2> points(count);
    // Braces evaluate left to right, so x takes its random number before y; the sequence depends
    // on that order.
    for (Point2& p : points) p = {x(rng), y(rng)};
    return points;
}

// Random points of the 128 x 128 turbulence example.
void BM_direction_at(benchmark::State& state) {
    RegularGridField const& field = turbulence_field();
    std::vector<Point2> const points = random_points(field, 4096);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.direction_at(points[k]));
        // The mask wraps the index because 4096 is a power of two: 4095 + 1 masks to 0. A count
        // that is not a power of two would need a modulo.
        k = (k + 1) & (points.size() - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_direction_at);

// Streamlines of the turbulence example traced with h = 1, each restarted at
// a random point when it leaves the domain or meets a critical point.
void BM_integrator_step(benchmark::State& state) {
    RegularGridField const& field = turbulence_field();
    StreamlineIntegrator const integrator(1.0);
    std::vector<Point2> const starts = random_points(field, 4096);
    std::size_t k = 0;
    Point2 p = starts[0];
    for (auto _ : state) {
        // Each step starts from the point the last one gave, as in a real trace, so the steps form
        // a dependent chain.
        p = integrator.step(p, field, true);
        if (!field.is_in_domain(p)) {
            k = (k + 1) & (starts.size() - 1);
            // Starts come from a prepared list, so a restart costs an index change and no random
            // numbers inside the timed loop.
            p = starts[k];
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_integrator_step);

}  // namespace
