#pragma once

#include <string>
#include <utility>
#include <vector>

#include "python/src/placement_run.h"

namespace corvane::python {

// One style option of Placement.save: the keyword and its values as text,
// read by corvane-place's own option parser (no values for a flag).
using StyleOption = std::pair<std::string, std::vector<std::string>>;

// Writes the placement to `path` (checked by checked_path) in the format
// its extension names, as `corvane-place -o path` with the same style
// options would. Throws pybind11::value_error with the CLI's message (the
// option named by its keyword) for an unknown extension or a bad style, and
// OSError (as pybind11::error_already_set) with the writer's message when
// the file cannot be written; an existing file is then left as it was.
// The file is in the field's data coordinates, as corvane-place writes it,
// unless `coordinates` is "domain" (--coordinates domain); EPS always keeps
// the engine's domain.
void save_placement(PlacementRun const& run, std::string const& path, std::vector<StyleOption> const& style,
                    std::string const& coordinates);

}  // namespace corvane::python
