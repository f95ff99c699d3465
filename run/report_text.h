#pragma once

#include <string>

#include "field/regular_grid_field.h"
#include "placement/streamline_placement.h"

namespace corvane::run {

// The quality figures of `placement` as text, one "name value" line each
// (format_quality_report's lines).
std::string quality_report_text(StreamlinePlacement const& placement, RegularGridField const& field);

}  // namespace corvane::run
