#include "export/eps_export.h"

#include "export/tapered_width.h"
#include "export/text_output.h"

namespace corvane {

namespace {

constexpr char const* header_start = "%!PS-Adobe-2.0 EPSF-2.0\n";
constexpr char const* procedures =
    "gsave\n"
    "/L {moveto lineto stroke} bind def\n";
constexpr char const* black = "0 0 0 setrgbcolor\n";
constexpr char const* trailer =
    "grestore\n"
    "showpage\n";

// "x1 y1 x2 y2 L": L moves to the second point and draws back to the first.
void segment_line(detail::TextOutput& out, Point2 from, Point2 to) {
    out.number(from.x).text(' ').number(from.y).text(' ').number(to.x).text(' ').number(to.y).text(" L\n");
}

// The tapered file keeps the single-precision coordinates it has always had.
// Each coordinate is rounded on its own, in the call: g++ 12 at -O2 drops a
// double -> float -> double round trip done on both members of a Point2 at
// once (its SLP vectoriser folds the pair of conversions away).
void single_precision_segment_line(detail::TextOutput& out, Point2 from, Point2 to) {
    out.number(static_cast<float>(from.x)).text(' ').number(static_cast<float>(from.y)).text(' ');
    out.number(static_cast<float>(to.x)).text(' ').number(static_cast<float>(to.y)).text(" L\n");
}

}  // namespace

bool write_eps(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    Point2 const origin = geometry.domain.min_corner;
    Point2 const corner = geometry.domain.max_corner;
    out.text(header_start);
    out.text("%%BoundingBox: 0 0 ").number(corner.x - origin.x).text(' ').number(corner.y - origin.y).text('\n');
    out.text(procedures);
    out.number(0.5).text(" setlinewidth\n");
    out.text(black);
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        for (std::size_t k = 1; k < streamline.size(); ++k) {
            Point2 const previous = streamline[k - 1];
            Point2 const current = streamline[k];
            segment_line(out, {previous.x - origin.x, previous.y - origin.y},
                         {current.x - origin.x, current.y - origin.y});
        }
    }
    out.text(trailer);
    return out.finish();
}

bool write_eps_tapered(std::ostream& stream, PlacementGeometry const& geometry) {
    detail::TextOutput out(stream);
    out.text(header_start);
    out.text("%%BoundingBox: 0 0 512.0 512.0\n");
    out.text(procedures);
    out.text(black);
    for (auto const& streamline : geometry.streamlines) {
        if (!out.good()) break;
        out.text(" newpath\n");
        out.text("%nouvelle strealines \n");
        detail::TaperedWidth taper(streamline.size());
        out.number(taper.width()).text(" setlinewidth\n");
        for (std::size_t k = 1; k < streamline.size(); ++k) {
            single_precision_segment_line(out, streamline[k - 1], streamline[k]);
            // Points are numbered from 1 in the width rule: this is point k + 1.
            out.number(taper.advance_to(k + 1)).text(" setlinewidth\n");
        }
    }
    out.text(trailer);
    return out.finish();
}

}  // namespace corvane
