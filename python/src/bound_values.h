#pragma once

#include <pybind11/pybind11.h>

namespace corvane::python {

// The values a placement and its outputs are asked for, bound with keyword
// arguments: Parameters (run::PlacementParameters, checked as it is made)
// and FigureOptions (run::FigureOptions). Bad values raise ValueError with
// the library's message in Python's words.
void bind_parameters(pybind11::module_& m);
void bind_figure_options(pybind11::module_& m);

}  // namespace corvane::python
