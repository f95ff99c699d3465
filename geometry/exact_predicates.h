#pragma once

#include "geometry/point.h"

// Exact signs of the orientation and in-circle determinants of double
// coordinates, as if evaluated in real arithmetic: 0 only for truly collinear
// or cocircular points. The double formulas of geometry/predicates.h round,
// and near a tie their sign can disagree with itself under a change of the
// argument order; they call these where rounding could have decided. Exact
// as long as no product of up to four coordinates (or of their differences)
// overflows or falls into the subnormal range, which holds for coordinates
// and differences between about 1e-70 and 1e70 in magnitude (or zero).

namespace corvane {

// Sign of (q - p) x (r - p): +1 for a left turn p -> q -> r.
int orientation_exact(Point2 p, Point2 q, Point2 r);

// For p, q, r counter-clockwise: +1 when t is strictly inside their circle,
// -1 strictly outside, 0 on it; signs exchanged for clockwise p, q, r.
int in_circle_exact(Point2 p, Point2 q, Point2 r, Point2 t);

}  // namespace corvane
