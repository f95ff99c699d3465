/*
 * Gives Python the CoherentSeries class, used in a loop: next_parameters before a frame is placed,
 * record with the finished run after it, so that the lines of one frame seed the next.
 */
#include "python/src/series_binding.h"

#include <pybind11/stl.h>

#include <vector>

#include "python/src/placement_run.h"
#include "series/coherence.h"

namespace py = pybind11;
using namespace py::literals;

namespace corvane::python {

void bind_series(py::module_& m) {
    py::class_<series::CoherentSeries>(m, "CoherentSeries",
                                       "Each frame's placement started from the lines of the frame before.")
        .def(py::init<>())
        .def("next_parameters", &series::CoherentSeries::next_parameters, "parameters"_a,
             "The parameters of the next frame: these, with the last frame's lines as the seeds grown first.")
        .def(
            "record",
            [](series::CoherentSeries& coherence, PlacementRun const& run) {
                std::span<std::size_t const> const ids = coherence.record(run.streamlines(), run.seed_origins());
                // The span does not own its elements, so the identities are copied into a vector,
                // which pybind11/stl.h hands to Python as a list.
                return std::vector<std::size_t>(ids.begin(), ids.end());
            },
            "run"_a, "Takes the frame placed: its lines' identities, in placement order.")
        .def("restart", &series::CoherentSeries::restart, "The next frame is placed on its own.");
}

}  // namespace corvane::python
