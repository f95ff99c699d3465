#pragma once

#include <string>

#include "triangulation/delaunay_triangulation.h"

namespace corvane {

// "" when the triangulation is valid, else a description of the first
// violation found: pool counts, links and neighbour symmetry, shared vertices,
// every vertex's face, consistent orientation, the face count of the
// dimension, the order of a line's segments, one cycle of faces around each
// vertex, counter-clockwise finite faces, the convex hull and the empty
// circle property (no vertex strictly inside, judged exactly, so cocircular
// points pass). Costs time and memory linear in the size; meant for tests and
// debugging.
std::string validate_triangulation(DelaunayTriangulation const& t);

}  // namespace corvane
