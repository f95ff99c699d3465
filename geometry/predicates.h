#pragma once

#include <cmath>

#include "geometry/exact_predicates.h"
#include "geometry/point.h"

// The geometric kernel. Plain double formulas: a predicate returns the sign
// that the double evaluation of its formula gives, and an exact tie yields 0.
// The evaluation order of each formula is part of its meaning (it decides
// ties that the triangulation and the placement depend on); change none of
// them, and add no tolerance. They are defined inline because they are the
// innermost operations of point location and Delaunay repair.
//
// One exception, named and bounded: where the rounding error of
// `orientation` or `in_circle` could have decided the sign, the sign of the
// formula in real arithmetic is computed exactly (see
// detail::rounding_may_decide), and a rounded sign that it proves wrong is
// replaced. Rounded signs near a tie contradict each other under a change of
// argument order; insertion then leaves edges whose circles are not empty,
// flat triangles and walks that circle, and later insertions build on them.
// - orientation answers the exact sign, 0 for truly collinear points.
// - in_circle answers the exact sign when the point is truly inside or
//   outside; for a point truly on the circle it keeps the formula's answer:
//   either diagonal of cocircular points is Delaunay, and the formula's
//   choice is the one that decides which streamlines are placed (fields with
//   a symmetry produce such mirror-image quadruples).
// Everywhere else the formula's sign is already the exact one.
//
// Orientation convention: counter-clockwise is positive.

namespace corvane {

namespace detail {

// Bounds on |computed - exact| of left - right relative to the magnitudes that
// enter it, eps = 2^-53:
// - orientation: three roundings in each product (two differences and the
//   product), one in the subtraction: (3 + 16 eps) eps of |left| + |right|.
// - in_circle: each factor of x = A * B and y = C * D is within 4 eps of its
//   magnitudes (three roundings in a product, one in the sum of two); a
//   product of two such factors adds one more: 9 eps of a * b + c * d, taken
//   as 12 eps to cover second-order terms and the rounding of the bound.
inline constexpr double eps = 1.1102230246251565e-16;
inline constexpr double orientation_error_bound = (3.0 + 16.0 * eps) * eps;
inline constexpr double in_circle_error_bound = 12.0 * eps;

// The sign of left - right lies within the rounding error `bound`. A zero
// bound means that every product entering left and right is exactly zero (an
// exact tie, such as points on an axis-parallel line); a bound that is not
// finite (infinite or NaN coordinates) keeps the formula's answer too.
// The difference is tested first: it settles almost every call with one
// comparison (|d| > bound is false for a NaN, as the two one-sided tests are).
inline bool rounding_may_decide(double left, double right, double bound) {
    if (std::fabs(left - right) > bound) return false;
    return bound > 0.0 && bound < HUGE_VAL;
}

inline int compare(double a, double b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// The centre of the circle through p, q, r relative to p, shared by the
// circumcentre and the circumradius so that both round alike. Working from p
// keeps the offsets small; the coordinates come from Cramer's rule on the two
// perpendicular bisectors. The y coordinate is multiplied by the negated
// reciprocal instead of divided: that is a different rounding, and every
// placed point depends on these exact bits.
inline Vector2 circumcentre_offset(Point2 p, Point2 q, Point2 r) {
    Vector2 const dq = q - p;
    Vector2 const dr = r - p;
    double const q2 = dq.x * dq.x + dq.y * dq.y;
    double const r2 = dr.x * dr.x + dr.y * dr.y;
    double const den = 2.0 * (dq.x * dr.y - dq.y * dr.x);
    double const cx = (q2 * dr.y - r2 * dq.y) / den;
    double const minus_inverse = -1.0 / den;
    double const cy = (q2 * dr.x - r2 * dq.x) * minus_inverse;
    return {cx, cy};
}

}  // namespace detail

// +1 for a left turn p -> q -> r, -1 for a right turn, 0 when collinear (or NaN).
inline int orientation(Point2 p, Point2 q, Point2 r) {
    // The products are compared, not subtracted: equal products are an exact tie.
    double const left = (q.x - p.x) * (r.y - p.y);
    double const right = (q.y - p.y) * (r.x - p.x);
    if (detail::rounding_may_decide(left, right,
                                    detail::orientation_error_bound * (std::fabs(left) + std::fabs(right)))) {
        return orientation_exact(p, q, r);
    }
    // Without a branch: the sign of a walk step is as good as random.
    return int(right < left) - int(left < right);
}

// The double evaluation of in_circle's formula: t is inside when x < y, and
// `bound` bounds the rounding error of x - y. It is kept apart so that a
// caller whose points live in records (Delaunay repair) can send the rare
// near tie to a call of its own that reloads them, rather than keeping a
// second copy of the coordinates live for the exact test; see in_circle.
struct InCircleRounded {
    double x;
    double y;
    double bound;

    bool may_be_decided_by_rounding() const { return detail::rounding_may_decide(x, y, bound); }
    int sign() const {
        if (x < y) return 1;
        if (y < x) return -1;
        return 0;
    }
};

namespace detail {

// Two doubles side by side in one register. An operation on a pair is the
// same IEEE operation on each of its two lanes, rounded alike, so a formula
// computed lane by lane gives the very doubles of the scalar one.
using DoublePair = double __attribute__((vector_size(16)));
using DoublePairBits = long long __attribute__((vector_size(16)));

inline DoublePair absolute(DoublePair v) {
    DoublePairBits const magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return reinterpret_cast<DoublePair>(reinterpret_cast<DoublePairBits>(v) & magnitude);
}

}  // namespace detail

// x and y are the same formula with r and t exchanged, and so are the bound's
// a * b and c * d: each pair of them is computed at once, x (a * b) in the
// first lane and y (c * d) in the second, from the points' differences taken
// as pairs of their two coordinates. Delaunay repair spends most of its
// arithmetic here, and the pairs halve the floating-point operations of
// each test (a ninth of the repair's instructions); every lane rounds as the
// scalar formula does, so x, y and the bound are its doubles (a NaN may
// carry another payload, which no comparison sees):
//   x = (qp.x * rp.y - qp.y * rp.x) * (tp.x * (t.x - q.x) + tp.y * (t.y - q.y))
//   y = (qp.x * tp.y - qp.y * tp.x) * (rp.x * (r.x - q.x) + rp.y * (r.y - q.y))
//   a = |qp.x * rp.y| + |qp.y * rp.x|,  b = |tp.x * (t.x - q.x)| + |tp.y * (t.y - q.y)|
//   c = |qp.x * tp.y| + |qp.y * tp.x|,  d = |rp.x * (r.x - q.x)| + |rp.y * (r.y - q.y)|
inline InCircleRounded in_circle_rounded(Point2 p, Point2 q, Point2 r, Point2 t) {
    using detail::absolute;
    using detail::DoublePair;
    DoublePair const pp = {p.x, p.y}, qq = {q.x, q.y}, rr = {r.x, r.y}, tt = {t.x, t.y};
    DoublePair const qp = qq - pp, rp = rr - pp, tp = tt - pp, tq = tt - qq, rq = rr - qq;
    // The cross products' terms: qp.x * rp.y, qp.y * rp.x and qp.x * tp.y, qp.y * tp.x.
    DoublePair const with_r = qp * DoublePair{rp[1], rp[0]};
    DoublePair const with_t = qp * DoublePair{tp[1], tp[0]};
    // The dot products' terms: tp.x * tq.x, tp.y * tq.y and rp.x * rq.x, rp.y * rq.y.
    DoublePair const along_t = tp * tq;
    DoublePair const along_r = rp * rq;
    DoublePair const cross_left = {with_r[0], with_t[0]}, cross_right = {with_r[1], with_t[1]};
    DoublePair const dot_x = {along_t[0], along_r[0]}, dot_y = {along_t[1], along_r[1]};
    DoublePair const xy = (cross_left - cross_right) * (dot_x + dot_y);
    DoublePair const magnitudes = (absolute(cross_left) + absolute(cross_right)) * (absolute(dot_x) + absolute(dot_y));
    return {xy[0], xy[1], detail::in_circle_error_bound * (magnitudes[0] + magnitudes[1])};
}

// For p, q, r counter-clockwise: +1 when t is strictly inside their circle,
// -1 strictly outside, 0 on it. Signs are exchanged for clockwise p, q, r.
inline int in_circle(Point2 p, Point2 q, Point2 r, Point2 t) {
    InCircleRounded const rounded = in_circle_rounded(p, q, r, t);
    if (rounded.may_be_decided_by_rounding()) {
        int const exact = in_circle_exact(p, q, r, t);
        if (exact != 0) return exact;
    }
    return rounded.sign();
}

// Centre of the circle through p, q, r; not finite for collinear points.
inline Point2 circumcentre(Point2 p, Point2 q, Point2 r) {
    Vector2 const c = detail::circumcentre_offset(p, q, r);
    return {p.x + c.x, p.y + c.y};
}

// Squared radius of the circle through p, q, r (the squared distance from p
// to the centre, taken before p is added back).
inline double circumradius_squared(Point2 p, Point2 q, Point2 r) {
    Vector2 const c = detail::circumcentre_offset(p, q, r);
    return c.x * c.x + c.y * c.y;
}

// Coordinate equality; -0.0 equals +0.0, and a NaN makes it true.
inline bool same_point(Point2 p, Point2 q) {
    if (p.x < q.x) return false;
    if (q.x < p.x) return false;
    if (p.y < q.y) return false;
    if (q.y < p.y) return false;
    return true;
}

// For collinear p, q, r: q lies strictly between p and r. A q equal to p or r
// on the compared coordinate is not between.
inline bool strictly_between(Point2 p, Point2 q, Point2 r) {
    int c1, c2;
    if (p.x != r.x) {
        c1 = detail::compare(p.x, q.x);
        c2 = detail::compare(q.x, r.x);
    } else {
        c1 = detail::compare(p.y, q.y);
        c2 = detail::compare(q.y, r.y);
    }
    return (c1 == -1 && c2 == -1) || (c1 == 1 && c2 == 1);
}

// +1 when t is strictly inside triangle p0 p1 p2 (either orientation),
// 0 on its boundary, -1 outside.
inline int triangle_side(Point2 p0, Point2 p1, Point2 p2, Point2 t) {
    int const o1 = orientation(p0, p1, t);
    int const o2 = orientation(p1, p2, t);
    int const o3 = orientation(p2, p0, t);
    if (o1 == 0) {
        if (o2 == 0 || o3 == 0) return 0;
        return strictly_between(p0, t, p1) ? 0 : -1;
    }
    if (o2 == 0) {
        if (o3 == 0) return 0;
        return strictly_between(p1, t, p2) ? 0 : -1;
    }
    if (o3 == 0) return strictly_between(p2, t, p0) ? 0 : -1;
    return (o1 == o2 && o2 == o3) ? 1 : -1;
}

}  // namespace corvane
