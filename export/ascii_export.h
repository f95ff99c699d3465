#pragma once

#include <iosfwd>

#include "export/placement_geometry.h"

namespace corvane {

// The ASCII placement file: the domain size, the number of streamlines, then
// per streamline its number of points and one "x y" line per point, relative
// to the domain's lower-left corner. Reals as printf's %g.
// True when the stream is still good after writing and flushing.
bool write_ascii(std::ostream& stream, PlacementGeometry const& geometry);

}  // namespace corvane
