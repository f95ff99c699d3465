#pragma once

#include <pybind11/pybind11.h>

namespace corvane::python {

// PlacementRun: the engine on one field, run without the GIL, stepped,
// reported on, saved and pickled through its Parameters.
void bind_placement_run(pybind11::module_& m);

}  // namespace corvane::python
