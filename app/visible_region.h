#pragma once

#include <span>
#include <vector>

#include "field/regular_grid_field.h"
#include "geometry/point.h"

// The streamlines inside a rectangle, for a picture of the zoomed region: each
// polyline cut where it crosses the rectangle's edge, the pieces inside kept
// in order (a line that leaves and comes back gives two), each piece with
// the crossing points as its ends. A line that only touches the rectangle,
// or a single point, leaves no piece.
std::vector<std::vector<corvane::Point2>> ClipToRectangle(std::span<std::vector<corvane::Point2> const> lines,
                                                          corvane::DomainRectangle const& rectangle);
