#pragma once

#include <pybind11/pybind11.h>

namespace corvane::python {

// A series' coherent placement: the seeds of each frame from the lines of
// the frame before, and the lines' identities.
void bind_series(pybind11::module_& m);

}  // namespace corvane::python
