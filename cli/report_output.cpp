/*
 * Computes the quality figures from the placement's streamlines, its separating distance and the
 * field, then writes them as text.
 */
#include "cli/report_output.h"

#include <ostream>

#include "placement/quality_report.h"

namespace corvane::cli {

void write_quality_report(std::ostream& out, StreamlinePlacement const& placement, RegularGridField const& field) {
    out << format_quality_report(quality_report(placement.streamlines(), field, placement.separating_distance()));
}

}  // namespace corvane::cli
