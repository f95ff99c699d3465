#include "geometry/exact_predicates.h"

#include <cstddef>

// Expansion arithmetic: a real number is held exactly as a sum of doubles
// ordered by increasing magnitude, no two of which overlap in their bits.
// Sums and products of doubles are split into a rounded result and its exact
// rounding error (two_sum, two_product), so no information is ever lost. The
// sign of an expansion is the sign of its largest, last, component.
//
// Relies on IEEE double arithmetic with round-to-nearest-even and no fused
// multiply-add (the build sets -ffp-contract=off).

namespace corvane {

namespace {

// x + y equals a + b exactly, x being the rounded sum.
inline void two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    double const b_virtual = x - a;
    double const a_virtual = x - b_virtual;
    double const b_round = b - b_virtual;
    double const a_round = a - a_virtual;
    y = a_round + b_round;
}

// The same when |a| >= |b|, with fewer operations.
inline void fast_two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    y = b - (x - a);
}

// a = hi + lo with each half holding at most 26 significant bits, so that
// products of halves are exact.
inline void split(double a, double& hi, double& lo) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    double const c = splitter * a;
    double const a_big = c - a;
    hi = c - a_big;
    lo = a - hi;
}

// x + y equals a * b exactly, x being the rounded product.
inline void two_product(double a, double b, double& x, double& y) {
    x = a * b;
    double a_hi, a_lo, b_hi, b_lo;
    split(a, a_hi, a_lo);
    split(b, b_hi, b_lo);
    double const err1 = x - a_hi * b_hi;
    double const err2 = err1 - a_lo * b_hi;
    double const err3 = err2 - a_hi * b_lo;
    y = a_lo * b_lo - err3;
}

// An expansion of at most N components, kept on the stack.
template <std::size_t N>
struct Expansion {
    double c[N];
    std::size_t n = 0;

    void append_nonzero(double x) {
        if (x != 0.0) c[n++] = x;
    }
    // An expansion holds at least one component, possibly 0.
    void finish(double q) {
        if (q != 0.0 || n == 0) c[n++] = q;
    }
    int sign() const { return c[n - 1] > 0.0 ? 1 : (c[n - 1] < 0.0 ? -1 : 0); }
};

// a * b as an expansion of two components.
Expansion<2> product(double a, double b) {
    double x, y;
    two_product(a, b, x, y);
    Expansion<2> e;
    e.append_nonzero(y);
    e.finish(x);
    return e;
}

// e + f: the components of both, merged by increasing magnitude, are summed
// from the smallest up; each rounding error becomes a component.
template <std::size_t M, std::size_t N>
Expansion<M + N> sum(Expansion<M> const& e, Expansion<N> const& f) {
    double merged[M + N];
    std::size_t i = 0, j = 0, k = 0;
    while (i < e.n && j < f.n) {
        double const a = e.c[i], b = f.c[j];
        bool const a_smaller = (a < 0 ? -a : a) < (b < 0 ? -b : b);
        merged[k++] = a_smaller ? e.c[i++] : f.c[j++];
    }
    while (i < e.n) merged[k++] = e.c[i++];
    while (j < f.n) merged[k++] = f.c[j++];

    Expansion<M + N> h;
    double q = 0.0;
    for (std::size_t m = 0; m < k; ++m) {
        double q_new, err;
        two_sum(q, merged[m], q_new, err);
        h.append_nonzero(err);
        q = q_new;
    }
    h.finish(q);
    return h;
}

template <std::size_t N>
Expansion<N> negated(Expansion<N> e) {
    for (std::size_t k = 0; k < e.n; ++k) e.c[k] = -e.c[k];
    return e;
}

// e * b, component by component, the partial products and their errors
// carried upward.
template <std::size_t N>
Expansion<2 * N> scaled(Expansion<N> const& e, double b) {
    Expansion<2 * N> h;
    double q, err;
    two_product(e.c[0], b, q, err);
    h.append_nonzero(err);
    for (std::size_t k = 1; k < e.n; ++k) {
        double high, low, s;
        two_product(e.c[k], b, high, low);
        two_sum(q, low, s, err);
        h.append_nonzero(err);
        fast_two_sum(high, s, q, err);
        h.append_nonzero(err);
    }
    h.finish(q);
    return h;
}

// a.x * b.y - b.x * a.y, exactly, of two points or two vectors.
template <class Pair>
Expansion<4> cross(Pair a, Pair b) {
    return sum(product(a.x, b.y), product(-b.x, a.y));
}
// a.x * b.x + a.y * b.y, exactly.
Expansion<4> dot(Vector2 a, Vector2 b) { return sum(product(a.x, b.x), product(a.y, b.y)); }

// e * f, as the sum of e scaled by each component of f.
template <std::size_t N>
Expansion<8 * N> times(Expansion<N> const& e, Expansion<4> const& f) {
    Expansion<2 * N> part[4];
    for (std::size_t k = 0; k < 4; ++k) {
        if (k < f.n) {
            part[k] = scaled(e, f.c[k]);
        } else {
            part[k].finish(0.0);
        }
    }
    return sum(sum(part[0], part[1]), sum(part[2], part[3]));
}

// a - b, when that difference rounds to nothing.
bool exact_difference(double a, double b, double& d) {
    double error;
    two_sum(a, -b, d, error);
    return error == 0.0;
}

bool exact_difference(Point2 a, Point2 b, Vector2& d) {
    return exact_difference(a.x, b.x, d.x) && exact_difference(a.y, b.y, d.y);
}

// (x^2 + y^2) * e for the coordinates of a point.
template <std::size_t N>
Expansion<8 * N> lifted(Expansion<N> const& e, Point2 a) {
    return sum(scaled(scaled(e, a.x), a.x), scaled(scaled(e, a.y), a.y));
}

}  // namespace

// (q - p) x (r - p) = q x r - p x r + p x q, a sum of six exact products.
int orientation_exact(Point2 p, Point2 q, Point2 r) {
    return sum(sum(cross(q, r), negated(cross(p, r))), cross(p, q)).sign();
}

namespace {

// The in-circle determinant expanded along the lift column into 3 x 3 minors
// of cross products of the coordinates themselves.
int in_circle_by_minors(Point2 p, Point2 q, Point2 r, Point2 t) {
    Expansion<4> const pq = cross(p, q), qr = cross(q, r), rt = cross(r, t), tp = cross(t, p);
    Expansion<4> const pr = cross(p, r), qt = cross(q, t);
    // Minors: the orientation determinants of the other three points.
    Expansion<12> const qrt = sum(sum(qr, rt), negated(qt));
    Expansion<12> const rtp = sum(sum(rt, tp), pr);
    Expansion<12> const tpq = sum(sum(tp, pq), qt);
    Expansion<12> const pqr = sum(sum(pq, qr), negated(pr));

    Expansion<96> const p_term = lifted(qrt, p);
    Expansion<96> const q_term = negated(lifted(rtp, q));
    Expansion<96> const r_term = lifted(tpq, r);
    Expansion<96> const t_term = negated(lifted(pqr, t));
    return sum(sum(p_term, q_term), sum(r_term, t_term)).sign();
}

}  // namespace

// The 4 x 4 determinant with rows (x, y, x^2 + y^2, 1) of p, q, r, t,
// positive when t is inside the circle of counter-clockwise p, q, r.
//
// It equals y - x for the in_circle formula's
//   x = ((q - p) x (r - p)) ((t - p) . (t - q)),
//   y = ((q - p) x (t - p)) ((r - p) . (r - q)).
// When the five differences are exact doubles, as they are for points close
// together (Sterbenz), y - x is evaluated exactly from them at a fraction of
// the cost of the determinant; near-ties come from such points.
int in_circle_exact(Point2 p, Point2 q, Point2 r, Point2 t) {
    Vector2 qp, rp, tp, tq, rq;
    if (exact_difference(q, p, qp) && exact_difference(r, p, rp) && exact_difference(t, p, tp) &&
        exact_difference(t, q, tq) && exact_difference(r, q, rq)) {
        Expansion<32> const x = times(cross(qp, rp), dot(tp, tq));
        Expansion<32> const y = times(cross(qp, tp), dot(rp, rq));
        return sum(y, negated(x)).sign();
    }
    return in_circle_by_minors(p, q, r, t);
}

}  // namespace corvane
