// Near a tie the rounded formulas alone give signs that contradict each other
// when the arguments are rotated; the predicates then take the exact sign.
// The expected signs below are derived in real arithmetic.

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "geometry/exact_predicates.h"
#include "geometry/predicates.h"

namespace corvane {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// p = (0.5 + i u, 0.5 + j u), u = 2^-53, against q = (12, 12), r = (24, 24):
// (q - p) x (r - p) = (12 - px)(24 - py) - (12 - py)(24 - px) = 12 (py - px),
// so the turn has the sign of j - i. The plain formula gets most of this
// 64 x 64 grid wrong.
TEST(ExactFallback, OrientationOfPointsNearADiagonalLine) {
    double const u = std::ldexp(1.0, -53);
    Point2 const q{12, 12}, r{24, 24};
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            Point2 const p{0.5 + i * u, 0.5 + j * u};
            int const expected = sign(j - i);
            ASSERT_EQ(orientation(p, q, r), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(orientation(q, r, p), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(orientation(r, p, q), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(orientation_exact(p, q, r), expected) << "i " << i << ", j " << j;
        }
    }
}

// The circle x^2 + y^2 = 25 through (-5, 0), (0, -5), (5, 0) (counter-
// clockwise), and t = (3 + i 2^-51, 4 + j 2^-50) one to eight units in the
// last place from (3, 4) on it:
//   tx^2 + ty^2 - 25 = 6 i 2^-51 + 8 j 2^-50 + (squares) = 2^-50 (3 i + 8 j) + (squares),
// so t is inside (+1) when 3i + 8j < 0 and outside (-1) when 3i + 8j > 0
// or, for 3i + 8j = 0, when the positive squares remain (i, j not both 0).
TEST(ExactFallback, InCircleOfPointsNearTheCircle) {
    Point2 const p{-5, 0}, q{0, -5}, r{5, 0};
    for (int i = -8; i <= 8; ++i) {
        for (int j = -8; j <= 8; ++j) {
            Point2 const t{3 + i * std::ldexp(1.0, -51), 4 + j * std::ldexp(1.0, -50)};
            int const expected = (i == 0 && j == 0) ? 0 : (3 * i + 8 * j < 0 ? 1 : -1);
            ASSERT_EQ(in_circle(p, q, r, t), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(in_circle(q, r, p, t), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(in_circle(r, p, q, t), expected) << "i " << i << ", j " << j;
            ASSERT_EQ(in_circle(r, q, p, t), -expected) << "i " << i << ", j " << j;
            ASSERT_EQ(in_circle_exact(p, q, r, t), expected) << "i " << i << ", j " << j;
        }
    }
}

// Ties that the formula computes as ties stay ties: four corners of a
// rectangle with coordinates that round in every difference, and three
// points of a line of slope 1/3.
TEST(ExactFallback, ExactTiesGiveZero) {
    double const x0 = 0.1, x1 = 0.7, y0 = 0.3, y1 = 512.9;
    EXPECT_EQ(in_circle({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}), 0);
    EXPECT_EQ(in_circle_exact({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}), 0);
    EXPECT_EQ(orientation({-3, -1}, {3, 1}, {300, 100}), 0);
    EXPECT_EQ(orientation_exact({-3, -1}, {3, 1}, {300, 100}), 0);
}

// Mirror images in the diagonal y = x, as a placement on a field symmetric
// about its diagonal meets them: reflection swaps p with q and r with t, so
// the centre of the circle through p, q, r lies on y = x and t, the mirror of
// r, is on that circle too. The formula rounds to -1 ("outside") here; for a
// point truly on the circle that answer is kept, since either diagonal of
// the four points is Delaunay and the formula's choice decides the placement.
TEST(ExactFallback, KeepsTheFormulasAnswerForAPointTrulyOnTheCircle) {
    Point2 const p{0x1.0108b79df739ap+8, 0x1.fc9a8cd533cafp+7};
    Point2 const r{0x1.f8bc8c6105c86p+7, 0x1.0189ac9b7b87cp+8};
    Point2 const q{p.y, p.x}, t{r.y, r.x};
    EXPECT_EQ(in_circle_exact(p, q, r, t), 0);
    EXPECT_EQ(in_circle(p, q, r, t), -1);
}

// The in-circle determinant of integer points, in 128-bit integers: exact for
// coordinates below 2^24 in magnitude.
int in_circle_sign(std::int64_t const (&x)[4], std::int64_t const (&y)[4]) {
    using Wide = __int128;
    Wide m[3][3];
    for (int k = 0; k < 3; ++k) {
        Wide const dx = x[k] - x[3], dy = y[k] - y[3];
        m[k][0] = dx;
        m[k][1] = dy;
        m[k][2] = dx * dx + dy * dy;
    }
    Wide const det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return (det > 0) - (det < 0);
}

// Quadruples on the circle x^2 + y^2 = 65^2, which passes through many
// integer points, with the fourth point moved by up to one unit and the whole
// translated and scaled by powers of two, so that the coordinates stay exact
// doubles. Ties, and points one unit from a tie, against integer arithmetic,
// in every order of the first three points.
TEST(ExactFallback, InCircleAgreesWithIntegerArithmeticNearTies) {
    int const on_circle[][2] = {{16, 63}, {25, 60},  {33, 56},   {39, 52},  {52, 39}, {56, 33},   {60, 25}, {63, 16},
                                {65, 0},  {-16, 63}, {-33, -56}, {-60, 25}, {0, -65}, {-63, -16}, {39, -52}};
    int const count = sizeof on_circle / sizeof on_circle[0];
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, count - 1), nudge(-1, 1), shift(-4000000, 4000000), scale(-12, 4);
    int ties = 0, near = 0;
    for (int n = 0; n < 4000; ++n) {
        std::int64_t const ox = shift(rng), oy = shift(rng);
        int const k = scale(rng);
        std::int64_t x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            int const c = pick(rng);
            x[i] = on_circle[c][0] + ox;
            y[i] = on_circle[c][1] + oy;
        }
        x[3] += nudge(rng);
        y[3] += nudge(rng);
        int const expected = in_circle_sign(x, y);
        (expected == 0 ? ties : near) += 1;
        Point2 pt[4];
        for (int i = 0; i < 4; ++i) pt[i] = {std::ldexp(double(x[i]), k), std::ldexp(double(y[i]), k)};
        int const order[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
        for (auto const& o : order) {
            int const sign_of_order =
                (o[0] == 0 && o[1] == 1) || (o[0] == 1 && o[1] == 2) || (o[0] == 2 && o[1] == 0) ? 1 : -1;
            ASSERT_EQ(in_circle_exact(pt[o[0]], pt[o[1]], pt[o[2]], pt[3]), sign_of_order * expected) << "case " << n;
            if (expected != 0) {
                ASSERT_EQ(in_circle(pt[o[0]], pt[o[1]], pt[o[2]], pt[3]), sign_of_order * expected) << "case " << n;
            }
        }
    }
    EXPECT_GT(ties, 100);
    EXPECT_GT(near, 100);
}

}  // namespace
}  // namespace corvane
