#pragma once

#include <iosfwd>

#include "export/placement_geometry.h"

namespace corvane {

// Encapsulated PostScript, one domain unit per point, origin at the domain's
// lower-left corner; every segment of every streamline is stroked on its own
// with the procedure L. True when the stream is still good after writing
// and flushing.

// Black segments 0.5 wide; the bounding box is the domain.
bool write_eps(std::ostream& stream, PlacementGeometry const& geometry);

// Widths tapering from 0.1 at the ends of each streamline (see TaperedWidth),
// coordinates rounded to single precision, a fixed 512 by 512 bounding box.
bool write_eps_tapered(std::ostream& stream, PlacementGeometry const& geometry);

}  // namespace corvane
