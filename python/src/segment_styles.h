#pragma once

#include <pybind11/pybind11.h>

// The styled streamlines' work on every segment at once, for the corvane
// package's figures: grid values read at the segments' points, and the
// segments of one drawn colour and width gathered into one path each.

namespace corvane::python {

void bind_segment_styles(pybind11::module_& m);

}  // namespace corvane::python
