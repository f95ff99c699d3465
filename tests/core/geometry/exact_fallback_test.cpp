// Near a tie the rounded formulas alone give signs that contradict each other
// when the arguments are rotated; the predicates then take the exact sign.
// The expected signs below are derived in real arithmetic.

#include <cmath>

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

} // namespace
} // namespace corvane
