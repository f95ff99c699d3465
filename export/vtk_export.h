#pragma once

#include <iosfwd>

#include "export/placement_geometry.h"

namespace corvane {

// Legacy VTK, ASCII POLYDATA: every point of every streamline in placement
// order (domain units relative to the lower-left corner, z = 0), then one
// polyline cell per streamline. Coordinates are written in full precision,
// since this file is meant for further computation. A geometry with line
// identities adds them as the cells' integer scalars "line_id".
// True when the stream is still good after writing and flushing.
bool write_vtk(std::ostream& stream, PlacementGeometry const& geometry);

}  // namespace corvane
