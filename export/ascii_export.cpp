/*
 * Writes a placement as plain text, sizes and counts ahead of the data they describe.
 */
#include "export/ascii_export.h"

#include "export/text_output.h"

namespace corvane {

bool write_ascii(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    Point2 const origin = position_origin(geometry);
    Point2 const corner = geometry.domain.max_corner;
    Point2 const low = geometry.domain.min_corner;
    // A difference of corners, whatever the origin: a data domain from (10, 20) to (14, 23) gives
    // "4 3", yet its point (11, 21) stays "11 21".
    out.number(corner.x - low.x).text(' ').number(corner.y - low.y).text('\n');
    out.count(geometry.streamlines.size()).text('\n');
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        out.count(streamline.size()).text('\n');
        for (Point2 const p : streamline) out.number(p.x - origin.x).text(' ').number(p.y - origin.y).text('\n');
    }
    return out.finish();
}

}  // namespace corvane
