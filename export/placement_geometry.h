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
    // Set for a geometry in a field's data coordinates (see
    // geometry_in_data_coordinates): the writers then give positions as they
    // are, where for the engine's domain they give them relative to its
    // lower-left corner; and the pictures keep the size and line widths they
    // have in domain units, by this many data units per domain unit.
    bool in_data_coordinates = false;
    double data_units_per_domain_unit = 1.0;
    // One per streamline in a series' frame: the line's identity, which it
    // keeps from frame to frame while it lives, so that a renderer can fade
    // lines in and out. Empty for a single placement; the VTK file then
    // holds the lines alone, as always.
    std::span<std::size_t const> line_ids = {};
};

// The point the writers give positions relative to: the domain's lower-left
// corner, or the data coordinates' own origin.
inline Point2 position_origin(PlacementGeometry const& geometry) {
    return geometry.in_data_coordinates ? Point2{} : geometry.domain.min_corner;
}

// The engine's domain and streamlines, without copying them.
PlacementGeometry geometry_of(StreamlinePlacement const& placement);

}  // namespace corvane
