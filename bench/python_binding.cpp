// What the Python binding adds to a placement, measured through the corvane
// package as a user calls it, in an embedded interpreter: the NumPy arrays
// converted into the engine's field, the streamlines converted back into
// arrays, and the whole corvane.place() call against the engine's own time,
// on examples/turbulence.vec at the default distance. The binding's cost is
// to stay within 10 % of the placement time: the counter binding_share of
// BM_PlaceCall is (whole call - engine) / engine; the call includes the
// checks for Ctrl+C between streamlines. BM_SaveStyled and BM_FigureOptions
// measure Placement.save with figure keywords and the style value alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include <pybind11/embed.h>

namespace py = pybind11;

namespace {

// The package built beside the benchmark, its field and a finished
// placement to convert; made once, with the interpreter running.
struct Turbulence {
    py::module_ corvane;
    py::module_ core;
    py::object u;
    py::object v;
    py::object run;

    Turbulence() {
        py::module_::import("sys").attr("path").attr("insert")(0, CORVANE_PYTHON_PACKAGE_DIR);
        corvane = py::module_::import("corvane");
        core = py::module_::import("corvane._corvane");
        // float64 in C order, as users pass them most.
        py::object const field = corvane.attr("read")(CORVANE_EXAMPLES_DIR "/turbulence.vec");
        u = field.attr("u");
        v = field.attr("v");
        py::tuple const made = core.attr("field_from_arrays")(u, v);
        py::object const parameters = core.attr("Parameters")(made[0]);
        run = core.attr("PlacementRun")(made[0], parameters, false);
    }
};

std::optional<Turbulence>& turbulence_slot() {
    static std::optional<Turbulence> slot;
    return slot;
}

Turbulence& turbulence() {
    std::optional<Turbulence>& slot = turbulence_slot();
    if (!slot) slot.emplace();
    return *slot;
}

void BM_ConversionIn(benchmark::State& state) {
    Turbulence& t = turbulence();
    for (auto _ : state) benchmark::DoNotOptimize(t.core.attr("field_from_arrays")(t.u, t.v).ptr());
}
BENCHMARK(BM_ConversionIn)->Unit(benchmark::kMicrosecond);

void BM_ConversionOut(benchmark::State& state) {
    Turbulence& t = turbulence();
    for (auto _ : state) benchmark::DoNotOptimize(t.run.attr("streamlines")().ptr());
    state.counters["streamlines"] = t.run.attr("count").cast<double>();
}
BENCHMARK(BM_ConversionOut)->Unit(benchmark::kMicrosecond);

// corvane.place(u, v).streamlines, the whole call with its checks and Python
// objects; the engine's own time comes from the placement it made.
void BM_PlaceCall(benchmark::State& state) {
    Turbulence& t = turbulence();
    double whole = 0.0;
    double engine = 0.0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        py::object placement = t.corvane.attr("place")(t.u, t.v);
        benchmark::DoNotOptimize(placement.attr("streamlines").ptr());
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        engine += placement.attr("_run").attr("placement_seconds").cast<double>();
        state.PauseTiming();  // freeing the engine is not part of the next call
        placement = py::none();
        state.ResumeTiming();
    }
    state.counters["engine_ms"] = benchmark::Counter(engine * 1e3 / static_cast<double>(state.iterations()));
    state.counters["binding_share"] = (whole - engine) / engine;
}
BENCHMARK(BM_PlaceCall)->Unit(benchmark::kMillisecond);

// Placement.save with figure keywords: the style made as the bound
// FigureOptions value, then the styled SVG written through the staged save.
// BM_FigureOptions is the style alone, what the keywords cost before any
// drawing.
void BM_SaveStyled(benchmark::State& state) {
    Turbulence& t = turbulence();
    py::object const placement = t.corvane.attr("place")(t.u, t.v);
    py::object const path = py::module_::import("os").attr("path").attr("join")(
        py::module_::import("tempfile").attr("gettempdir")(), "corvane_bench_save_styled.svg");
    using namespace py::literals;
    for (auto _ : state)
        placement.attr("save")(path, "width"_a = 400, "color"_a = "navy", "line_width"_a = 1.5, "arrows"_a = true);
    py::module_::import("os").attr("remove")(path);
}
BENCHMARK(BM_SaveStyled)->Unit(benchmark::kMillisecond);

void BM_FigureOptions(benchmark::State& state) {
    Turbulence& t = turbulence();
    using namespace py::literals;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            t.core.attr("FigureOptions")("width"_a = 400, "color"_a = "navy", "line_width"_a = 1.5, "arrows"_a = true)
                .ptr());
}
BENCHMARK(BM_FigureOptions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    py::scoped_interpreter const interpreter;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        turbulence();
    } catch (py::error_already_set const& error) {
        std::fprintf(stderr, "corvane_bench_python_binding: %s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The package's objects go before the interpreter does.
    turbulence_slot().reset();
    return 0;
}
