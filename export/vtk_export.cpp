/*
 * Turns a placement into text by walking its streamlines twice, once for the coordinates and once
 * for the cells that refer back to them by position, so both walks must keep the same order. The
 * points are counted beforehand because each header states its size ahead of the data. A failed
 * stream ends the loops early, and finish() then reports it.
 */
#include "export/vtk_export.h"

#include "export/text_output.h"

namespace corvane {

bool write_vtk(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    Point2 const origin = position_origin(geometry);
    std::size_t point_count = 0;
    for (auto const& streamline : geometry.streamlines) point_count += streamline.size();

    out.text("# vtk DataFile Version 3.0\n");
    out.text("corvane streamline placement\n");
    out.text("ASCII\n");
    out.text("DATASET POLYDATA\n");
    out.text("POINTS ").count(point_count).text(" double\n");
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        for (Point2 const p : streamline)
            out.exact_number(p.x - origin.x).text(' ').exact_number(p.y - origin.y).text(" 0\n");
    }
    // The size of the cell list counts each cell's leading point count too.
    std::size_t const streamline_count = geometry.streamlines.size();
    out.text("LINES ").count(streamline_count).text(' ').count(point_count + streamline_count).text('\n');
    std::size_t index = 0;
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        out.count(streamline.size());
        for (std::size_t k = 0; k < streamline.size(); ++k) out.text(' ').count(index++);
        out.text('\n');
    }
    // Needs one id per streamline: the header announces streamline_count values, whatever the size
    // of line_ids.
    if (!geometry.line_ids.empty()) {
        out.text("CELL_DATA ").count(streamline_count).text('\n');
        out.text("SCALARS line_id int 1\nLOOKUP_TABLE default\n");
        for (std::size_t const id : geometry.line_ids) {
            if (!out.good()) break;
            out.count(id).text('\n');
        }
    }
    return out.finish();
}

}  // namespace corvane
