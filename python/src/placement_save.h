#pragma once

#include <string>

#include "python/src/placement_run.h"
#include "run/figure_options.h"

namespace corvane::python {

// Writes the placement to `path` (checked by checked_path) in the format
// its extension names, as `corvane-place -o path` with the same figure
// options would. Throws pybind11::value_error for an unknown extension, and
// OSError (as pybind11::error_already_set) with the writer's message when
// the file cannot be written; an existing file is then left as it was.
// The file is in the field's data coordinates, as corvane-place writes it,
// unless `coordinates` is "domain" (--coordinates domain); EPS always keeps
// the engine's domain.
void save_placement(PlacementRun const& placement, std::string const& path, run::FigureOptions const& figure,
                    std::string const& coordinates);

}  // namespace corvane::python
