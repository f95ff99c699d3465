#pragma once

#include <pybind11/pybind11.h>

// Work along all of a placement's streamlines at once, for the figures of
// the corvane package: the lines as one (n, 2) array of points and the
// offsets where each begins, so that Python makes no call per line.

namespace corvane::python {

void bind_line_arrays(pybind11::module_& m);

}  // namespace corvane::python
