// Insertion and removal in the Delaunay triangulation, on the input the
// placement produces (samples taken in order along streamlines, each located
// from the face of the previous one) and on uniform random points; and the
// validity check of a large one.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include "triangulation/delaunay_triangulation.h"
#include "triangulation/triangulation_validity.h"

namespace {

using namespace corvane;

// The streamlines in the order the placement roughly takes them, biggest gap
// first: the middle one, then those halving the gaps left, and so on.
std::vector<std::size_t> halving_order(std::size_t lines) {
    std::vector<std::size_t> order;
    std::vector<bool> taken(lines, false);
    for (std::size_t parts = 2; parts < 4 * lines; parts *= 2) {
        for (std::size_t m = 1; m < parts; m += 2) {
            std::size_t const k = m * lines / parts;
            if (!taken[k]) {
                taken[k] = true;
                order.push_back(k);
            }
        }
    }
    for (std::size_t k = 0; k < lines; ++k) {
        if (!taken[k]) order.push_back(k);
    }
    return order;
}

// n samples on about sqrt(n) wavy streamlines across a 512 x 512 domain,
// sample after sample along each streamline, every other one run backwards.
std::vector<Point2> streamline_samples(std::size_t n) {
    std::size_t const lines = static_cast<std::size_t>(std::sqrt(double(n)));
    std::size_t const per_line = n / lines;
    double const spacing = 512.0 / double(lines);
    double const step = 512.0 / double(per_line);
    std::vector<Point2> points;
    points.reserve(lines * per_line);
    for (std::size_t k : halving_order(lines)) {
        for (std::size_t j = 0; j < per_line; ++j) {
            std::size_t const along = k % 2 == 0 ? j : per_line - 1 - j;
            double const x = (double(along) + 0.5) * step;
            double const y = (double(k) + 0.5) * spacing + 0.3 * spacing * std::sin(x * 0.05 + double(k));
            points.push_back({x, y});
        }
    }
    return points;
}

std::vector<Point2> uniform_points(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(0, 512);
    std::vector<Point2> points(n);
    for (Point2& p : points) p = {coordinate(rng), coordinate(rng)};
    return points;
}

// As the placement starts: a frame of points one spacing outside the domain,
// so that every sample falls inside the hull.
void insert_frame(DelaunayTriangulation& t, double spacing) {
    double const lo = -spacing, hi = 512.0 + spacing;
    for (Point2 corner : {Point2{lo, lo}, Point2{lo, hi}, Point2{hi, lo}, Point2{hi, hi}}) t.insert(corner);
    for (double s = lo + spacing; s < hi; s += spacing) {
        for (Point2 side : {Point2{s, hi}, Point2{hi, s}, Point2{s, lo}, Point2{lo, s}}) t.insert(side);
    }
}

double spacing_of(std::size_t n) { return 512.0 / std::floor(std::sqrt(double(n))); }

void insert_coherently(DelaunayTriangulation& t, std::vector<Point2> const& points) {
    VertexHandle last = nullptr;
    for (Point2 p : points) last = t.insert(p, last != nullptr ? last->face() : nullptr);
}

void report_per_point(benchmark::State& state, std::size_t points) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
    state.counters["ns_per_point"] = benchmark::Counter(double(state.iterations() * points) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Memory that a run frees stays with the allocator for the next run (glibc
// would otherwise give the top of its heap back to the kernel, and every run
// would pay the kernel's page faults for fresh memory, a cost of the machine
// that dwarfs differences in the code). The "fresh memory" benchmark gives
// the memory back before every run and shows that cost.
// (32 MiB is the largest threshold glibc accepts for mapping blocks apart; the
// pools' blocks are far smaller.)
[[maybe_unused]] bool const keeps_freed_memory =
    mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;

// Each insertion hinted with the face of the previous sample's vertex; the
// figures are per sample. The frame (about 4 sqrt(n) points, inserted
// without hints, each extending the hull) is inserted first in every run but
// not timed: it is set-up, not coherent insertion, and at 10^5 samples it
// would add a sixth to the figure.
void insert_streamline_samples(benchmark::State& state, bool fresh_memory) {
    std::vector<Point2> const points = streamline_samples(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh_memory) malloc_trim(0);
        auto t = std::make_unique<DelaunayTriangulation>();
        insert_frame(*t, spacing_of(points.size()));
        state.ResumeTiming();
        insert_coherently(*t, points);
        benchmark::DoNotOptimize(t->number_of_faces());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    report_per_point(state, points.size());
}

void BM_insert_streamline_samples(benchmark::State& state) { insert_streamline_samples(state, false); }
BENCHMARK(BM_insert_streamline_samples)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_insert_streamline_samples_fresh_memory(benchmark::State& state) { insert_streamline_samples(state, true); }
BENCHMARK(BM_insert_streamline_samples_fresh_memory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every location starts next to the infinite vertex.
void BM_insert_uniform_random_without_hint(benchmark::State& state) {
    std::vector<Point2> const points = uniform_points(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) {
        DelaunayTriangulation t;
        insert_frame(t, spacing_of(points.size()));
        for (Point2 p : points) t.insert(p);
        benchmark::DoNotOptimize(t.number_of_faces());
    }
    report_per_point(state, points.size());
}
BENCHMARK(BM_insert_uniform_random_without_hint)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Single interior points inserted into, then removed from, a triangulation of
// 10^6 streamline samples, each next to a different sample (and hinted with
// that sample's face); the points are far apart, so every operation meets a
// typical neighbourhood. Only the insertions, or only the removals, are
// timed, for batches of 1000.
class LargeTriangulation {
public:
    static LargeTriangulation& get() {
        static LargeTriangulation instance;
        return instance;
    }
    DelaunayTriangulation t;
    std::vector<VertexHandle> samples;

private:
    LargeTriangulation() {
        std::vector<Point2> const points = streamline_samples(1000000);
        insert_frame(t, spacing_of(points.size()));
        VertexHandle last = nullptr;
        for (Point2 p : points) {
            last = t.insert(p, last != nullptr ? last->face() : nullptr);
            samples.push_back(last);
        }
    }
};

constexpr std::size_t batch = 1000;

void insert_batch(LargeTriangulation& large, std::size_t first, std::vector<VertexHandle>& inserted) {
    inserted.clear();
    std::size_t const stride = large.samples.size() / batch;
    for (std::size_t k = 0; k < batch; ++k) {
        VertexHandle const near = large.samples[(first + k * stride) % large.samples.size()];
        Point2 const p{near->point.x + 0.11, near->point.y + 0.07};
        inserted.push_back(large.t.insert(p, near->face()));
    }
}

template <class Timed>
double seconds(Timed const& timed) {
    auto const start = std::chrono::steady_clock::now();
    timed();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_insert_single_point_into_1e6(benchmark::State& state) {
    LargeTriangulation& large = LargeTriangulation::get();
    std::vector<VertexHandle> inserted;
    std::size_t first = 0;
    for (auto _ : state) {
        state.SetIterationTime(seconds([&] { insert_batch(large, first++, inserted); }));
        for (VertexHandle v : inserted) large.t.remove(v);
    }
    report_per_point(state, batch);
}
BENCHMARK(BM_insert_single_point_into_1e6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_remove_single_point_from_1e6(benchmark::State& state) {
    LargeTriangulation& large = LargeTriangulation::get();
    std::vector<VertexHandle> inserted;
    std::size_t first = 0;
    for (auto _ : state) {
        insert_batch(large, first++, inserted);
        state.SetIterationTime(seconds([&] {
            for (VertexHandle v : inserted) large.t.remove(v);
        }));
    }
    report_per_point(state, batch);
}
BENCHMARK(BM_remove_single_point_from_1e6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole check of a triangulation of 10^6 streamline samples, as the
// tests and the fuzzer run it after every placement, with the peak resident
// memory it needs beside the triangulation (about 2 * 10^6 faces).
long status_kb(char const* field) {
    std::ifstream status("/proc/self/status");
    std::size_t const length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

void BM_validate_1e6(benchmark::State& state) {
    LargeTriangulation& large = LargeTriangulation::get();
    double peak_mb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark from here
        long const before = status_kb("VmRSS:");
        state.ResumeTiming();
        std::string const problem = validate_triangulation(large.t);
        state.PauseTiming();
        if (!problem.empty()) state.SkipWithError(problem.c_str());
        peak_mb = std::max(peak_mb, (status_kb("VmHWM:") - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_above_MB"] = peak_mb;
}
BENCHMARK(BM_validate_1e6)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
