#pragma once

#include <span>
#include <vector>

#include "field/regular_grid_field.h"
#include "geometry/point.h"

namespace corvane {

class StreamlinePlacement;

// What every export writes: the domain rectangle and the streamlines in
// placement order, each from its end along the field to its end against it.
// The spans only view the caller's data, which must outlive the geometry.
struct PlacementGeometry {
    DomainRectangle domain;
    // Each element is a `Streamline` of the placement engine.
    std::span<std::vector<Point2> const> streamlines;
};

// The engine's domain and streamlines, without copying them.
PlacementGeometry geometry_of(StreamlinePlacement const& placement);

} // namespace corvane
