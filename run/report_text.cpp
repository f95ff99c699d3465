/*
 * Measures a placement's streamlines on their field at the placement's own separating distance,
 * and returns the figures as text.
 */
#include "run/report_text.h"

#include "placement/quality_report.h"

namespace corvane::run {

std::string quality_report_text(StreamlinePlacement const& placement, RegularGridField const& field) {
    return format_quality_report(quality_report(placement.streamlines(), field, placement.separating_distance()));
}

}  // namespace corvane::run
