#pragma once

#include <iosfwd>

#include "field/regular_grid_field.h"
#include "placement/streamline_placement.h"

namespace corvane::cli {

// Writes the quality figures of `placement` (format_quality_report's lines).
void write_quality_report(std::ostream& out, StreamlinePlacement const& placement, RegularGridField const& field);

}  // namespace corvane::cli
