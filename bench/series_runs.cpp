// A series drawn to PNG by corvane-place: 100 frames of a 512 x 512 turbulent
// field drifting in phase, at separating distance 6, one file per frame, as
// one run over the series (--frames-from, at --jobs 1, 2 and one thread per
// processor; coherent, and every frame on its own) against 100 separate
// runs of one frame each, as a shell loop would make them. `times_faster` is
// the separate runs' time over the one run's (the separate runs are timed
// first, when they are not filtered out).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "numpy_files.h"

extern char** environ;

namespace {

constexpr int frames = 100;
constexpr int side = 512;

corvane::bench::NumpyFiles const& series_files() {
    static corvane::bench::NumpyFiles const files(
        "corvane_bench_series_runs",
        "import numpy as np, sys\n"
        "n, nt, d = " +
            std::to_string(side) + ", " + std::to_string(frames) +
            ", sys.argv[1]\n"
            "rng = np.random.default_rng(7)\n"
            "modes = [(rng.normal(size=2) * k, rng.uniform(0, 2 * np.pi), 1 / k**1.8)\n"
            "         for k in rng.uniform(2, 14, size=48)]\n"
            "x = np.linspace(0, 512, n); X, Y = np.meshgrid(x, x)\n"
            "for t in range(nt):\n"
            "    psi = sum(a * np.sin(2 * np.pi * (kx * X + ky * Y) / 512 + p + 0.04 * t) for (kx, ky), p, a in "
            "modes)\n"
            "    gy, gx = np.gradient(psi, x, x)\n"
            "    np.savez(d + '/f%03d.npz' % t, u=gy, v=-gx, x=x, y=x)\n");
    return files;
}

std::string frame_path(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.npz", k);
    return series_files().path(name);
}

// A fresh folder for one iteration's pictures.
std::filesystem::path output_folder() {
    std::filesystem::path const folder = std::filesystem::path(series_files().path("out"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs corvane-place with `args`; false when it could not run or failed.
bool place(std::vector<std::string> args) {
    args.insert(args.begin(), CORVANE_PLACE_BINARY);
    args.insert(args.end(), {"--separating-distance", "6", "--quiet"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double separate_seconds = 0;  // the separate runs' mean time a series, 0 before they ran

void BM_separate_runs(benchmark::State& state) {
    series_files();
    double seconds = 0;
    for (auto _ : state) {
        std::filesystem::path const out = output_folder();
        auto const start = std::chrono::steady_clock::now();
        for (int k = 0; k < frames; ++k)
            if (!place({frame_path(k), "-o", (out / ("f" + std::to_string(k) + ".png")).string()}))
                state.SkipWithError("corvane-place failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    separate_seconds = seconds / static_cast<double>(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_separate_runs)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// range(0): the threads, 0 for one per processor; range(1): 1 coherent,
// 0 every frame placed on its own (--coherence none).
void BM_one_run(benchmark::State& state) {
    unsigned const jobs =
        state.range(0) != 0 ? static_cast<unsigned>(state.range(0)) : std::max(1u, std::thread::hardware_concurrency());
    bool const coherent = state.range(1) != 0;
    state.SetLabel("--jobs " + std::to_string(jobs) + (coherent ? "" : " --coherence none"));
    series_files();
    double seconds = 0;
    for (auto _ : state) {
        std::filesystem::path const out = output_folder();
        auto const start = std::chrono::steady_clock::now();
        if (!place({"--frames-from", series_files().path("f*.npz"), "-o", (out / "f%04d.png").string(), "--jobs",
                    std::to_string(jobs), "--coherence", coherent ? "lines" : "none"}))
            state.SkipWithError("corvane-place failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
    if (separate_seconds > 0)
        state.counters["times_faster"] = separate_seconds / (seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_one_run)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({0, 0})
    ->ArgNames({"jobs", "coherent"})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
