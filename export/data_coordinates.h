#pragma once

#include <vector>

#include "export/placement_geometry.h"
#include "field/regular_grid_field.h"

namespace corvane {

// The geometry in the field's data coordinates, for the outputs of a field
// read from data: the domain and every streamline point converted by the
// field's frame into `storage`, which the result views. For a field without
// a frame (a .vec) the geometry is returned as it is and `storage` is left
// alone, so the outputs stay those of the engine's domain.
PlacementGeometry geometry_in_data_coordinates(PlacementGeometry const& domain_geometry, RegularGridField const& field,
                                               std::vector<std::vector<Point2>>& storage);

}  // namespace corvane
