#pragma once

#include "geometry/point.h"

// The geometric kernel. Plain double formulas: a predicate returns the sign
// that the double evaluation of its formula gives, and an exact tie yields 0.
// The evaluation order of each formula is part of its meaning (it decides
// ties that the triangulation and the placement depend on); change none of
// them, and add no tolerance.
//
// Orientation convention: counter-clockwise is positive.

namespace corvane {

// +1 for a left turn p -> q -> r, -1 for a right turn, 0 when collinear (or NaN).
int orientation(Point2 p, Point2 q, Point2 r);

// For p, q, r counter-clockwise: +1 when t is strictly inside their circle,
// -1 strictly outside, 0 on it. Signs are exchanged for clockwise p, q, r.
int in_circle(Point2 p, Point2 q, Point2 r, Point2 t);

// Centre of the circle through p, q, r; not finite for collinear points.
Point2 circumcentre(Point2 p, Point2 q, Point2 r);

// Squared radius of the circle through p, q, r.
double circumradius_squared(Point2 p, Point2 q, Point2 r);

// Coordinate equality; -0.0 equals +0.0, and a NaN makes it true.
bool same_point(Point2 p, Point2 q);

// For collinear p, q, r: q lies strictly between p and r.
bool strictly_between(Point2 p, Point2 q, Point2 r);

// +1 when t is strictly inside triangle p0 p1 p2 (either orientation),
// 0 on its boundary, -1 outside.
int triangle_side(Point2 p0, Point2 p1, Point2 p2, Point2 t);

} // namespace corvane
