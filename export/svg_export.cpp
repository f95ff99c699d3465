/*
 * Turns a placement into an SVG document, either with one polyline per streamline at a fixed width
 * or with one line element per segment at a changing width. Both writers send their text through a
 * TextOutput, open the document, add the last attributes of the flipping group, write the
 * streamlines and close the tags. The order matters because the opening step leaves the group tag
 * unfinished. Success is known only from the final finish().
 */
#include "export/svg_export.h"

#include "export/tapered_width.h"
#include "export/text_output.h"

namespace corvane {

namespace {

// The opening tags up to the flipping group, whose attributes the caller ends.
void open_document(detail::TextOutput& out, PlacementGeometry const& geometry) {
    double const width = geometry.domain.max_corner.x - geometry.domain.min_corner.x;
    double const height = geometry.domain.max_corner.y - geometry.domain.min_corner.y;
    out.text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    if (geometry.in_data_coordinates) {
        // The picture keeps the size it has in domain units; the view box
        // spans the data coordinates, mirrored about the domain's middle.
        double const scale = geometry.data_units_per_domain_unit;
        Point2 const low = geometry.domain.min_corner;
        // Dividing by the scale turns data units back into domain units. A domain 20 wide with 0.5
        // data units per domain unit gives a picture 40 wide over a view box 20 wide.
        out.text("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").number(width / scale);
        out.text("\" height=\"").number(height / scale);
        out.text("\" viewBox=\"").number(low.x).text(' ').number(low.y).text(' ').number(width).text(' ').number(height);
        out.text("\">\n");
        // Mirroring maps y to low + high - y, which keeps the picture inside the view box. For a
        // domain from 10 to 30, y = 10 lands at 30, the bottom edge.
        out.text("<g transform=\"translate(0,").number(low.y + geometry.domain.max_corner.y);
        out.text(") scale(1,-1)\" fill=\"none\" stroke=\"black\"");
        return;
    }
    out.text("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").number(width);
    out.text("\" height=\"").number(height);
    out.text("\" viewBox=\"0 0 ").number(width).text(' ').number(height).text("\">\n");
    // SVG's y axis points down; mirror it so the domain's lower-left corner is
    // the picture's, as on the PostScript page.
    out.text("<g transform=\"translate(0,").number(height).text(") scale(1,-1)\" fill=\"none\" stroke=\"black\"");
}

void close_document(detail::TextOutput& out) { out.text("</g>\n</svg>\n"); }

} // namespace

bool write_svg(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    Point2 const origin = position_origin(geometry);
    open_document(out, geometry);
    // Stroke widths are measured in the view box's units, so in data coordinates the width needs
    // the same scale as the points to show as 0.5 domain units.
    if (geometry.in_data_coordinates)
        out.text(" stroke-width=\"").number(0.5 * geometry.data_units_per_domain_unit).text("\" stroke-linejoin=\"round\">\n");
    else
        out.text(" stroke-width=\"0.5\" stroke-linejoin=\"round\">\n");
    for (auto const& streamline : geometry.streamlines) {
        // Stopping early only saves work: the stream stays failed, so finish() still returns
        // false.
        if (!out.good()) break;
        out.text("<polyline points=\"");
        // Zero means no point has been written yet, which keeps a leading space out of the list.
        char separator = 0;
        for (Point2 const p : streamline) {
            if (separator) out.text(separator);
            separator = ' ';
            out.number(p.x - origin.x).text(',').number(p.y - origin.y);
        }
        out.text("\"/>\n");
    }
    close_document(out);
    return out.finish();
}

bool write_svg_tapered(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    Point2 const origin = position_origin(geometry);
    double const scale = geometry.data_units_per_domain_unit;
    open_document(out, geometry);
    out.text(" stroke-linecap=\"round\">\n");
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        out.text("<g>\n");
        // Each streamline needs a fresh taper, since the width depends on its own point count and
        // starts again at the thinnest.
        detail::TaperedWidth taper(streamline.size());
        // Starting at 1 pairs each point with its predecessor, so a streamline of fewer than two
        // points gives an empty group.
        for (std::size_t k = 1; k < streamline.size(); ++k) {
            Point2 const from = streamline[k - 1];
            Point2 const to = streamline[k];
            out.text("<line x1=\"").number(from.x - origin.x).text("\" y1=\"").number(from.y - origin.y);
            out.text("\" x2=\"").number(to.x - origin.x).text("\" y2=\"").number(to.y - origin.y);
            out.text("\" stroke-width=\"").number(geometry.in_data_coordinates ? taper.width() * scale : taper.width());
            out.text("\"/>\n");
            // Advancing after the line is written gives the segment the width reached at its
            // starting point. With 8 points the step is 0.9, so the seven segments get 0.1, then
            // 1.0 five times, then 0.1.
            taper.advance_to(k + 1);
        }
        out.text("</g>\n");
    }
    close_document(out);
    return out.finish();
}

} // namespace corvane
