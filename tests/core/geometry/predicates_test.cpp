/*
 * Checks the kernel's point predicates and circumcircle functions against answers worked out by
 * hand, along with vector division and the default point. The table-driven suites share one shape:
 * a case struct holds the input and the expected answer, a TEST_P body reads it through GetParam,
 * and the instantiation lists the rows. The rounded in-circle terms are tested differently: a
 * seeded generator feeds random quadruples both to in_circle_rounded and to a plain scalar version
 * written here, and the results must agree to the last bit. Signs are compared exactly,
 * circumcircles within a few units in the last place.
 */
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "geometry/point.h"
#include "geometry/predicates.h"

namespace corvane {
namespace {

// Used by the tables below; AnyCoordinate declares a member of the same name, which hides this one
// inside that class.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// --- orientation --------------------------------------------------------------

struct OrientationCase {
    // Becomes part of the googletest name through the lambda at the instantiation, so it must be
    // unique within its table and use only letters, digits and underscores. The same holds for the
    // other case structs.
    char const* name;
    Point2 p, q, r;
    // +1 for a left turn from p over q to r, -1 for a right turn, 0 for no turn or a NaN
    // coordinate.
    int expected;
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, GivesTheSignOfTheTurn) {
    OrientationCase const& c = GetParam();
    // The comparison is with the integer itself, so returning some other positive or negative
    // number in place of +1 or -1 would fail.
    EXPECT_EQ(orientation(c.p, c.q, c.r), c.expected);
}

// The sign is that of (q - p) x (r - p). For "clockwise" this is 0 * 0 - 1 * 1 = -1, and for the
// point (-5, -5) it is 1 * -6 - 1 * -6 = 0, although that point lies on the far side of p.
INSTANTIATE_TEST_SUITE_P(
    Kernel, Orientation,
    testing::Values(OrientationCase{"counter_clockwise", {0, 0}, {1, 0}, {0, 1}, +1},
                    OrientationCase{"clockwise", {0, 0}, {0, 1}, {1, 0}, -1},
                    OrientationCase{"three_equal_points", {2, 3}, {2, 3}, {2, 3}, 0},
                    // (3, 3) lies on the line through (1, 1) and (2, 2): both products are 2 * 2 = 4.
                    OrientationCase{"point_on_the_line", {1, 1}, {2, 2}, {3, 3}, 0},
                    OrientationCase{"point_on_the_line_beyond_p", {1, 1}, {2, 2}, {-5, -5}, 0},
                    OrientationCase{"nan_coordinate", {0, 0}, {1, 0}, {nan, 1}, 0}),
    [](auto const& info) { return std::string(info.param.name); });

// --- in_circle ----------------------------------------------------------------

struct InCircleCase {
    char const* name;
    Point2 p, q, r, t;
    // +1 means inside and -1 outside when p, q, r run counter-clockwise; a clockwise order swaps
    // the two, and 0 stays 0.
    int expected;
};

class InCircle : public testing::TestWithParam<InCircleCase> {};

TEST_P(InCircle, LocatesTheFourthPoint) {
    InCircleCase const& c = GetParam();
    EXPECT_EQ(in_circle(c.p, c.q, c.r, c.t), c.expected);
}

// The circle through (0, 0), (1, 0), (0, 1) has centre (0.5, 0.5) and squared
// radius 0.5: (0.25, 0.25) is 0.125 from the centre (inside), (2, 2) is 4.5
// away (outside), (1, 1) is 0.5 away (on it).
INSTANTIATE_TEST_SUITE_P(
    Kernel, InCircle,
    testing::Values(InCircleCase{"inside", {0, 0}, {1, 0}, {0, 1}, {0.25, 0.25}, +1},
                    InCircleCase{"outside", {0, 0}, {1, 0}, {0, 1}, {2, 2}, -1},
                    InCircleCase{"on_the_circle", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0},
                    InCircleCase{"inside_clockwise_flips_sign", {0, 0}, {0, 1}, {1, 0}, {0.25, 0.25}, -1},
                    InCircleCase{"outside_clockwise_flips_sign", {0, 0}, {0, 1}, {1, 0}, {2, 2}, +1},
                    InCircleCase{"on_the_circle_clockwise", {0, 0}, {0, 1}, {1, 0}, {1, 1}, 0},
                    // A vertex of the triangle is on its own circle.
                    InCircleCase{"vertex_of_the_triangle", {0, 0}, {1, 0}, {0, 1}, {1, 0}, 0}),
    [](auto const& info) { return std::string(info.param.name); });

// The formula's rounded terms evaluated one double at a time, as written.
InCircleRounded in_circle_terms_one_by_one(Point2 p, Point2 q, Point2 r, Point2 t) {
    // x and y are the two sides of the in-circle comparison. For the triangle (0, 0), (1, 0), (0,
    // 1) and t = (0.25, 0.25) they are 1 * -0.125 = -0.125 and 0.25 * 1 = 0.25, and x < y means
    // inside; for t = (1, 1) both are 1, the tie on the circle. Regrouping the products or fusing
    // a multiplication with an addition could change the last bit, and with it the outcome of the
    // test.
    Vector2 const qp = q - p, rp = r - p, tp = t - p;
    double const x = (qp.x * rp.y - qp.y * rp.x) * (tp.x * (t.x - q.x) + tp.y * (t.y - q.y));
    double const y = (qp.x * tp.y - qp.y * tp.x) * (rp.x * (r.x - q.x) + rp.y * (r.y - q.y));
    // a to d repeat the four factors of x and y with absolute values. Terms that cancel in x or y
    // still count here, so the bound follows the size of what was rounded, not the size of what is
    // left. In the example with t = (0.25, 0.25), a * b + c * d = 1 * 0.25 + 0.25 * 1 = 0.5.
    double const a = std::fabs(qp.x * rp.y) + std::fabs(qp.y * rp.x);
    double const b = std::fabs(tp.x * (t.x - q.x)) + std::fabs(tp.y * (t.y - q.y));
    double const c = std::fabs(qp.x * tp.y) + std::fabs(qp.y * tp.x);
    double const d = std::fabs(rp.x * (r.x - q.x)) + std::fabs(rp.y * (r.y - q.y));
    return {x, y, detail::in_circle_error_bound * (a * b + c * d)};
}

// The same double, or both not a number: which NaN an operation on two of
// them passes on depends on the operands' order, and no decision sees it.
bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Placement-like coordinates with fractions, tiny and huge ones, and the
// special values, so that rounding, underflow and overflow all occur.
class AnyCoordinate {
public:
    // The first draw picks one of four kinds of number with equal chance; the kinds other than the
    // default then draw again as the chosen line needs.
    double operator()() {
        static constexpr double special[] = {0.0, -0.0, 1.0, 512.0, 1e-300, -1e300, 1e200, inf, -inf, nan, 0.1, 3.0};
        switch (random_() % 4) {
        // The shift keeps 53 random bits, which a double holds exactly, and the scaling by 2^-53
        // maps them to [0, 1). The result lies in [-50, 550): the middle value 0.5 gives 250.
        case 0: return std::ldexp(static_cast<double>(random_() >> 11), -53) * 600.0 - 50.0;
        // An extra factor of 2^0 down to 2^-79 spreads the magnitudes, so that sums of very
        // unequal terms lose low bits.
        case 1: return std::ldexp(static_cast<double>(random_() >> 11), -53 - static_cast<int>(random_() % 80));
        // Squaring 1e200 overflows to infinity, squaring 1e-300 underflows to zero, and inf - inf
        // gives a NaN.
        case 2: return special[random_() % std::size(special)];
        // One of the nine values 0, 0.5, ..., 4. With so few of them, equal coordinates and zero
        // differences come up often, which exercises the signs of zeros.
        default: return static_cast<double>(static_cast<int>(random_() % 9)) * 0.5;
        }
    }
    // The coordinates are drawn independently, x first, so one point can pair a NaN or an infinity
    // with an ordinary number.
    Point2 point() {
        double const x = (*this)();
        return {x, (*this)()};
    }

private:
    static constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The fixed seed repeats the same sequence on each run, so a failing quadruple comes up again.
    std::mt19937_64 random_{20270101};
};

std::string points_text(std::initializer_list<Point2> points) {
    std::ostringstream text;
    // 17 significant digits identify a double uniquely, so finite coordinates printed on a failure
    // can be typed back in unchanged.
    text.precision(17);
    for (Point2 const& p : points) text << " (" << p.x << ", " << p.y << ")";
    return text.str();
}

// in_circle_rounded takes its terms two at a time; each must be the double
// of the formula term by term, the sign of a zero included, since the
// triangulation, and so every placed point, depends on them.
TEST(InCircleRounded, GivesTheFormulasDoublesBitForBit) {
    AnyCoordinate coordinate;
    for (int k = 0; k < 20000; ++k) {
        // The declarators are initialised from left to right, which fixes the point that each draw
        // goes to.
        Point2 const p = coordinate.point(), q = coordinate.point(), r = coordinate.point(), t = coordinate.point();
        InCircleRounded const paired = in_circle_rounded(p, q, r, t);
        InCircleRounded const single = in_circle_terms_one_by_one(p, q, r, t);
        ASSERT_TRUE(same_double(paired.x, single.x) && same_double(paired.y, single.y) &&
                    same_double(paired.bound, single.bound))
            << points_text({p, q, r, t});
    }
}

// --- circumcentre and circumradius_squared ----------------------------------

struct CircumcircleCase {
    char const* name;
    Point2 p, q, r;
    Point2 centre;
    // Kept squared so that the expected values are exact: 5 and not a rounded square root of 5.
    double radius_squared;
};

class Circumcircle : public testing::TestWithParam<CircumcircleCase> {};

TEST_P(Circumcircle, PassesThroughTheThreePoints) {
    CircumcircleCase const& c = GetParam();
    Point2 const centre = circumcentre(c.p, c.q, c.r);
    // EXPECT_DOUBLE_EQ accepts up to four units in the last place, which leaves room for rounding
    // in the computed centre and radius.
    EXPECT_DOUBLE_EQ(centre.x, c.centre.x);
    EXPECT_DOUBLE_EQ(centre.y, c.centre.y);
    EXPECT_DOUBLE_EQ(circumradius_squared(c.p, c.q, c.r), c.radius_squared);
}

// Right triangles: the centre is the midpoint of the hypotenuse.
INSTANTIATE_TEST_SUITE_P(Kernel, Circumcircle,
                         testing::Values(
                             // Hypotenuse (1, 0)-(0, 1): midpoint (0.5, 0.5), squared radius 0.5² + 0.5² = 0.5.
                             CircumcircleCase{"unit_right_triangle", {0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}, 0.5},
                             // Hypotenuse (3, 1)-(1, 5): midpoint (2, 3), squared radius 1² + 2² = 5.
                             CircumcircleCase{"away_from_the_origin", {1, 1}, {3, 1}, {1, 5}, {2, 3}, 5.0},
                             CircumcircleCase{"clockwise_order", {1, 1}, {1, 5}, {3, 1}, {2, 3}, 5.0},
                             // Hypotenuse (600, 400)-(500, 410): midpoint (550, 405), squared radius 50² + 5² = 2525.
                             CircumcircleCase{
                                 "domain_sized_coordinates", {500, 400}, {600, 400}, {500, 410}, {550, 405}, 2525.0}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(Circumcircle, OfCollinearPointsIsNotFinite) {
    // (1, 1) x (2, 2) = 1 * 2 - 1 * 2 is exactly 0, so there is no circle. Only one coordinate of
    // the centre has to be infinite or NaN, so code that looks for this case must examine both.
    Point2 const centre = circumcentre({0, 0}, {1, 1}, {2, 2});
    EXPECT_FALSE(std::isfinite(centre.x) && std::isfinite(centre.y));
    EXPECT_FALSE(std::isfinite(circumradius_squared({0, 0}, {1, 1}, {2, 2})));
}

// --- same_point -------------------------------------------------------------

struct SamePointCase {
    char const* name;
    Point2 p, q;
    bool expected;
};

class SamePoint : public testing::TestWithParam<SamePointCase> {};

TEST_P(SamePoint, ComparesCoordinates) {
    SamePointCase const& c = GetParam();
    EXPECT_EQ(same_point(c.p, c.q), c.expected);
}

// The comparison has no tolerance: 1 and the next double, 1 + 2^-52, are different points. In the
// NaN row the y values are equal, so x alone decides it.
INSTANTIATE_TEST_SUITE_P(Kernel, SamePoint,
                         testing::Values(SamePointCase{"equal", {1.5, 2}, {1.5, 2}, true},
                                         SamePointCase{"negative_zero_equals_zero", {-0.0, 3}, {0.0, 3}, true},
                                         SamePointCase{"negative_zero_in_y", {3, 0.0}, {3, -0.0}, true},
                                         SamePointCase{
                                             "x_one_ulp_apart", {1.0, 2}, {std::nextafter(1.0, 2.0), 2}, false},
                                         SamePointCase{"y_differs", {1, 2}, {1, 3}, false},
                                         // Every comparison with a NaN is false, so nothing tells the points apart.
                                         SamePointCase{"nan_is_not_told_apart", {nan, 2}, {1, 2}, true}),
                         [](auto const& info) { return std::string(info.param.name); });

// --- strictly_between -------------------------------------------------------

struct BetweenCase {
    char const* name;
    // q is the point tested and p and r are the ends. In each row the three are collinear, so the
    // table settles nothing for a q off the line.
    Point2 p, q, r;
    bool expected;
};

class StrictlyBetween : public testing::TestWithParam<BetweenCase> {};

TEST_P(StrictlyBetween, ExcludesTheEnds) {
    BetweenCase const& c = GetParam();
    EXPECT_EQ(strictly_between(c.p, c.q, c.r), c.expected);
}

// Both directions of the segment appear, since the answer must not depend on which end comes
// first.
INSTANTIATE_TEST_SUITE_P(Kernel, StrictlyBetween,
                         testing::Values(BetweenCase{"inside", {0, 0}, {1, 1}, {2, 2}, true},
                                         BetweenCase{"inside_reversed", {2, 2}, {1, 1}, {0, 0}, true},
                                         BetweenCase{"equal_to_p", {0, 0}, {0, 0}, {2, 2}, false},
                                         BetweenCase{"equal_to_r", {0, 0}, {2, 2}, {2, 2}, false},
                                         BetweenCase{"beyond_r", {0, 0}, {3, 3}, {2, 2}, false},
                                         BetweenCase{"before_p", {0, 0}, {-1, -1}, {2, 2}, false},
                                         // p.x = r.x: x cannot order the points, y decides.
                                         BetweenCase{"vertical_inside", {1, 0}, {1, 1}, {1, 2}, true},
                                         BetweenCase{"vertical_inside_downwards", {1, 2}, {1, 1}, {1, 0}, true},
                                         BetweenCase{"vertical_beyond", {1, 0}, {1, 3}, {1, 2}, false},
                                         BetweenCase{"vertical_equal_to_r", {1, 0}, {1, 2}, {1, 2}, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// --- triangle_side ----------------------------------------------------------

struct TriangleSideCase {
    char const* name;
    Point2 t;
    // +1 inside, 0 on an edge or a vertex, -1 outside.
    int expected;
};

class TriangleSide : public testing::TestWithParam<TriangleSideCase> {};

// The triangle (0, 0), (4, 0), (0, 4), in both orientations: the answer does
// not depend on it.
TEST_P(TriangleSide, ClassifiesThePoint) {
    TriangleSideCase const& c = GetParam();
    // a, b, d runs counter-clockwise, since (4, 0) x (0, 4) = 16 is positive; swapping b and d
    // reverses each edge's turn sign.
    Point2 const a{0, 0}, b{4, 0}, d{0, 4};
    EXPECT_EQ(triangle_side(a, b, d, c.t), c.expected) << "counter-clockwise";
    EXPECT_EQ(triangle_side(a, d, b, c.t), c.expected) << "clockwise";
}

// The "line" rows have a zero turn against one edge and still lie outside. (5, 0) is on the line
// of the bottom edge, but its turn against the edge from (4, 0) to (0, 4) is -4 * 0 - 4 * 1 = -4,
// so a zero alone must not be taken for the boundary.
INSTANTIATE_TEST_SUITE_P(
    Kernel, TriangleSide,
    testing::Values(TriangleSideCase{"inside", {1, 1}, +1}, TriangleSideCase{"on_vertex_0", {0, 0}, 0},
                    TriangleSideCase{"on_vertex_1", {4, 0}, 0}, TriangleSideCase{"on_vertex_2", {0, 4}, 0},
                    TriangleSideCase{"on_bottom_edge", {2, 0}, 0}, TriangleSideCase{"on_left_edge", {0, 1}, 0},
                    TriangleSideCase{"on_slanted_edge", {2, 2}, 0},
                    TriangleSideCase{"on_bottom_line_beyond", {5, 0}, -1},
                    TriangleSideCase{"on_bottom_line_before", {-1, 0}, -1},
                    TriangleSideCase{"on_left_line_beyond", {0, 5}, -1},
                    TriangleSideCase{"on_slanted_line_beyond", {5, -1}, -1}, TriangleSideCase{"outside", {3, 3}, -1}),
    [](auto const& info) { return std::string(info.param.name); });

// --- vector arithmetic ------------------------------------------------------

TEST(VectorDivision, MultipliesByTheRoundedReciprocal) {
    // 5 / 3 rounds to 1.6666666666666667, while 1/3 rounds down to
    // 0.33333333333333331 and 5 times that rounds to 1.6666666666666665.
    Vector2 const divided = Vector2{5, 0} / 3.0;
    EXPECT_EQ(divided.x, 5.0 * (1.0 / 3.0));
    EXPECT_EQ(divided.x, 1.6666666666666665);
    // Fails if the operator is changed to divide each component directly, which would alter
    // results in the last bit.
    EXPECT_NE(divided.x, 5.0 / 3.0);

    // Here the two ways agree: 3 times the rounded third is 1 - 2^-54, halfway between two
    // doubles, and rounds to 1. This input alone could not tell them apart.
    Vector2 const thirds = Vector2{3, 0} / 3.0;
    EXPECT_EQ(thirds.x, 3.0 * (1.0 / 3.0));
    EXPECT_EQ(thirds.y, 0.0);
}

TEST(PointArithmetic, DefaultPointIsTheOrigin) {
    // A const object without an initialiser compiles only because the type initialises its own
    // members.
    Point2 const p;
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

}  // namespace
}  // namespace corvane
