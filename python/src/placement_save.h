#pragma once

#include <string>

#include "python/src/placement_run.h"

namespace corvane::python {

// Writes the placement to `path` in the format its extension names, the
// tapered widths for EPS and SVG when `taper` is set. Throws
// pybind11::value_error for an extension no writer has and OSError (as
// pybind11::error_already_set) with the writer's message when the file
// cannot be written; an existing file is then left as it was.
void save_placement(PlacementRun const& run, std::string const& path, bool taper);

} // namespace corvane::python
