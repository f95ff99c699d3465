#pragma once

#include <iosfwd>

#include "export/placement_geometry.h"

namespace corvane {

// SVG 1.1 in domain units: width, height and viewBox are the domain, y points
// up as in the PostScript files, black lines on a transparent background.
// True when the stream is still good after writing and flushing.

// One polyline per streamline, 0.5 wide with round joins.
bool write_svg(std::ostream& stream, PlacementGeometry const& geometry);

// One group per streamline holding one line per segment, each stroked with
// the width of the tapered PostScript file, with round caps.
bool write_svg_tapered(std::ostream& stream, PlacementGeometry const& geometry);

} // namespace corvane
