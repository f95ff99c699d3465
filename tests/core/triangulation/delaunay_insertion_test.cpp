#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/triangulation_helpers.h"
#include "triangulation/delaunay_triangulation.h"
#include "triangulation/walk_coin.h"

namespace corvane {
namespace {

using testing::degree;
using testing::edges_of;
using testing::insert_all;
using testing::is_valid;
using testing::segment;
using testing::triangle;
using testing::triangles_of;
using testing::vertex_at;

std::vector<testing::Triangle> sorted(std::vector<testing::Triangle> triangles) {
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// --- dimension grows with the points -----------------------------------------

struct GrowthCase {
    char const* name;
    std::vector<Point2> points;
    int dimension;
    std::size_t vertices;
    std::size_t faces;
};

void PrintTo(GrowthCase const& c, std::ostream* out) { *out << c.name; }

class DimensionGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(DimensionGrowth, GivesTheDimensionAndFaceCount) {
    GrowthCase const& c = GetParam();
    DelaunayTriangulation t;
    for (Point2 p : c.points) t.insert(p);
    EXPECT_EQ(t.dimension(), c.dimension);
    EXPECT_EQ(t.number_of_vertices(), c.vertices);
    EXPECT_EQ(t.number_of_faces(), c.faces);
    EXPECT_TRUE(is_valid(t));
}

// Faces: 1 at dimension -1, 2 at dimension 0, n + 1 segments at dimension 1,
// 2n - 2 triangles at dimension 2.
INSTANTIATE_TEST_SUITE_P(
    Insertion, DimensionGrowth,
    ::testing::Values(GrowthCase{"no_point", {}, -1, 0, 1}, GrowthCase{"first_point", {{1, 1}}, 0, 1, 2},
                      GrowthCase{"same_point_twice", {{1, 1}, {1, 1}}, 0, 1, 2},
                      GrowthCase{"second_point", {{0, 0}, {2, 0}}, 1, 2, 3},
                      GrowthCase{"third_point_between", {{0, 0}, {2, 0}, {1, 0}}, 1, 3, 4},
                      GrowthCase{"third_point_beyond_an_end", {{0, 0}, {2, 0}, {3, 0}}, 1, 3, 4},
                      GrowthCase{"third_point_before_the_start", {{0, 0}, {2, 0}, {-3, 0}}, 1, 3, 4},
                      GrowthCase{"vertical_line", {{0, 0}, {0, 2}, {0, 1}, {0, -1}}, 1, 4, 5},
                      GrowthCase{"point_off_the_line", {{0, 0}, {2, 0}, {1, 1}}, 2, 3, 4},
                      GrowthCase{"off_a_long_line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, -2}}, 2, 5, 8},
                      GrowthCase{
                          "repeated_points_in_the_plane", {{0, 0}, {4, 0}, {0, 4}, {4, 0}, {1, 1}, {0, 0}}, 2, 4, 6}),
    [](auto const& info) { return std::string(info.param.name); });

// --- point location ----------------------------------------------------------

TEST(Locate, WithOneVertexAnswersOnVertexOrOutsideSpan) {
    DelaunayTriangulation t;
    t.insert({2, 3});
    Location const same = t.locate({2, 3});
    EXPECT_EQ(same.kind, ON_VERTEX);
    EXPECT_EQ(same.face, nullptr);
    EXPECT_EQ(same.index, 4);
    Location const other = t.locate({2, 4});
    EXPECT_EQ(other.kind, OUTSIDE_SPAN);
    EXPECT_EQ(other.face, nullptr);
}

TEST(Locate, OnALine) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {4, 2}, {2, 1}});  // the line y = x / 2

    Location const between = t.locate({1, 0.5});
    EXPECT_EQ(between.kind, ON_EDGE);
    EXPECT_EQ(between.index, 2);
    EXPECT_TRUE(between.face->has_vertex(v[0]) && between.face->has_vertex(v[2]));

    Location const beyond = t.locate({6, 3});
    EXPECT_EQ(beyond.kind, OUTSIDE_HULL);
    EXPECT_TRUE(t.is_infinite(beyond.face));
    EXPECT_EQ(beyond.face->vertex(beyond.index), t.infinite_vertex());
    EXPECT_TRUE(beyond.face->has_vertex(v[1]));

    Location const at = t.locate({2, 1});
    EXPECT_EQ(at.kind, ON_VERTEX);
    EXPECT_EQ(at.face->vertex(at.index), v[2]);
    Location const at_end = t.locate({0, 0});
    EXPECT_EQ(at_end.kind, ON_VERTEX);
    EXPECT_EQ(at_end.face->vertex(at_end.index), v[0]);

    EXPECT_EQ(t.locate({2, 1.5}).kind, OUTSIDE_SPAN);
}

// The triangle (0, 0), (4, 0), (0, 4): its edges lie on x = 0, y = 0 and
// x + y = 4.
TEST(Locate, InATriangle) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {4, 0}, {0, 4}});
    FaceHandle const finite = *t.finite_faces().begin();

    struct Row {
        char const* name;
        Point2 p;
        LocationKind kind;
    };
    for (Row const row : {Row{"inside", {1, 1}, IN_FACE}, Row{"on_the_hypotenuse", {2, 2}, ON_EDGE},
                          Row{"on_the_bottom_edge", {1, 0}, ON_EDGE}, Row{"on_a_corner", {4, 0}, ON_VERTEX},
                          Row{"beyond_the_hypotenuse", {3, 3}, OUTSIDE_HULL}, Row{"below", {1, -1}, OUTSIDE_HULL}}) {
        Location const at = t.locate(row.p);
        EXPECT_EQ(at.kind, row.kind) << row.name;
        if (row.kind == IN_FACE) {
            EXPECT_EQ(at.face, finite) << row.name;
        } else if (row.kind == ON_VERTEX) {
            EXPECT_EQ(at.face->vertex(at.index), v[1]) << row.name;
        } else if (row.kind == OUTSIDE_HULL) {
            EXPECT_EQ(at.face->vertex(at.index), t.infinite_vertex()) << row.name;
        } else {
            // The located edge holds the point: its end points and p are collinear.
            Point2 const a = at.face->vertex(next_index(at.index))->point;
            Point2 const b = at.face->vertex(prev_index(at.index))->point;
            EXPECT_DOUBLE_EQ((b.x - a.x) * (row.p.y - a.y), (b.y - a.y) * (row.p.x - a.x)) << row.name;
        }
    }
}

// A point strictly inside a face is found in that face whatever the start
// and whatever the coin, whether the hint is null, infinite or far away.
TEST(Locate, FindsTheSameFaceFromAnyHint) {
    DelaunayTriangulation t;
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) t.insert({x * 10.0 + (y % 2) * 3.0, y * 10.0 + x * 0.5});
    }
    Point2 const p{21.5, 33.25};
    FaceHandle const expected = t.locate(p).face;
    ASSERT_EQ(t.locate(p).kind, IN_FACE);
    for (FaceHandle hint : t.all_faces()) {
        Location const at = t.locate(p, hint);
        EXPECT_EQ(at.kind, IN_FACE);
        EXPECT_EQ(at.face, expected);
    }
}

// --- insertion ---------------------------------------------------------------

TEST(Insert, ReturnsTheExistingVertexForARepeatedPoint) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {4, 0}, {0, 4}, {3, 3}});
    std::size_t const faces = t.number_of_faces();
    for (VertexHandle u : v) {
        EXPECT_EQ(t.insert(u->point), u);
        EXPECT_EQ(t.insert(u->point, u->face()), u);
    }
    EXPECT_EQ(t.number_of_vertices(), 4u);
    EXPECT_EQ(t.number_of_faces(), faces);
}

// The square (0, 0), (4, 0), (4, 4), (0, 4) and its centre, on whichever
// diagonal the square has: the centre splits that edge into four faces.
TEST(Insert, APointOnAnEdgeGetsFourFacesBeforeRepair) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Location const at = t.locate({2, 2});
    ASSERT_EQ(at.kind, ON_EDGE);
    VertexHandle const v = t.insert_located({2, 2}, at.kind, at.face, at.index);
    EXPECT_EQ(degree(t, v), 4);
    t.legalize_around(v);
    EXPECT_EQ(triangles_of(t), sorted({triangle({0, 0}, {4, 0}, {2, 2}), triangle({0, 0}, {2, 2}, {0, 4}),
                                       triangle({0, 4}, {2, 2}, {4, 4}), triangle({2, 2}, {4, 0}, {4, 4})}));
    EXPECT_TRUE(is_valid(t));
}

TEST(Insert, APointOnAHullEdgeSplitsIt) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {4, 0}, {0, 4}});
    Location const at = t.locate({1, 0});
    ASSERT_EQ(at.kind, ON_EDGE);
    VertexHandle const v = t.insert_located({1, 0}, at.kind, at.face, at.index);
    EXPECT_EQ(degree(t, v), 4);
    t.legalize_around(v);
    EXPECT_TRUE(is_valid(t));
    EXPECT_EQ(triangles_of(t), sorted({triangle({0, 0}, {1, 0}, {0, 4}), triangle({0, 4}, {1, 0}, {4, 0})}));
}

// (6, 0) lies on the line y = 0 of the hull edge (0, 0)-(4, 0), beyond it:
// that edge has orientation 0 from (6, 0), is not flipped and stays, and
// (4, 0) stays on the hull between (0, 0) and (6, 0).
TEST(Insert, APointOnTheLineOfAHullEdgeKeepsThatEdge) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {4, 0}, {0, 4}});
    ASSERT_EQ(t.locate({6, 0}).kind, OUTSIDE_HULL);
    t.insert({6, 0});
    std::vector<testing::Segment> const edges = edges_of(t);
    EXPECT_TRUE(std::find(edges.begin(), edges.end(), segment({0, 0}, {4, 0})) != edges.end());
    EXPECT_TRUE(std::find(edges.begin(), edges.end(), segment({4, 0}, {6, 0})) != edges.end());
    EXPECT_EQ(t.number_of_faces(), 2 * 4u - 2);
    EXPECT_TRUE(is_valid(t));
}

// The corners of a square are cocircular (centre (2, 2), squared radius 8):
// the diagonal that the fourth insertion makes stays, in either order.
TEST(Insert, FourCocircularPointsKeepTheDiagonalOfTheInsertion) {
    struct Row {
        char const* name;
        Point2 last;
        testing::Segment diagonal;
    };
    for (Row const row :
         {Row{"last_at_0_4", {0, 4}, segment({0, 0}, {4, 4})}, Row{"last_at_4_4", {4, 4}, segment({4, 0}, {0, 4})}}) {
        DelaunayTriangulation t;
        for (Point2 p : {Point2{0, 0}, Point2{4, 0}, Point2{0, 4}, Point2{4, 4}}) {
            if (!(p.x == row.last.x && p.y == row.last.y)) t.insert(p);
        }
        // The first three form the triangle whose long side is the diagonal kept.
        t.insert(row.last);
        std::vector<testing::Segment> const edges = edges_of(t);
        EXPECT_EQ(edges.size(), 5u) << row.name;
        EXPECT_TRUE(std::find(edges.begin(), edges.end(), row.diagonal) != edges.end()) << row.name;
        EXPECT_TRUE(is_valid(t)) << row.name;
    }
}

TEST(Insert, TheCentreOfARectangleMeetsFourTriangles) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {6, 0}, {6, 2}, {0, 2}});
    VertexHandle const centre = t.insert({3, 1});
    EXPECT_EQ(triangles_of(t), sorted({triangle({0, 0}, {6, 0}, {3, 1}), triangle({0, 0}, {3, 1}, {0, 2}),
                                       triangle({0, 2}, {3, 1}, {6, 2}), triangle({3, 1}, {6, 0}, {6, 2})}));
    EXPECT_EQ(degree(t, centre), 4);
    EXPECT_TRUE(is_valid(t));
}

// insert runs locate, insert_located and legalize_around in one go; the three
// called one by one, for a caller that looks at the location first, give the
// same triangulation.
TEST(Insert, LocateInsertLocatedLegalizeEqualsInsert) {
    std::vector<Point2> points;
    for (int k = 0; k < 60; ++k) points.push_back({(k * 37 % 61) * 1.5, (k * 23 % 59) * 0.75});
    DelaunayTriangulation whole, split;
    for (Point2 p : points) {
        whole.insert(p);
        Location const at = split.locate(p);
        split.legalize_around(split.insert_located(p, at.kind, at.face, at.index));
    }
    EXPECT_EQ(triangles_of(split), triangles_of(whole));
    EXPECT_TRUE(is_valid(split));
}

// --- circle_side and the walk's coin -----------------------------------------

TEST(CircleSide, OfFiniteAndInfiniteFaces) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {1, 0}, {0, 1}});
    FaceHandle const finite = *t.finite_faces().begin();
    // The circle has centre (0.5, 0.5) and squared radius 0.5.
    EXPECT_EQ(t.circle_side(finite, {0.25, 0.25}), 1);
    EXPECT_EQ(t.circle_side(finite, {1, 1}), 0);
    EXPECT_EQ(t.circle_side(finite, {2, 2}), -1);
    // The infinite face on the hull edge y = 0: its inside is y < 0.
    FaceHandle below = nullptr;
    int i = 0;
    ASSERT_TRUE(t.find_edge(vertex_at(t, {0, 0}), vertex_at(t, {1, 0}), below, i));
    ASSERT_TRUE(t.is_infinite(below));
    EXPECT_EQ(t.circle_side(below, {0.5, -1}), 1);
    EXPECT_EQ(t.circle_side(below, {7, 0}), 0);
    EXPECT_EQ(t.circle_side(below, {0.5, 1}), -1);
}

// From x = 0: x = (421 * 0 + 2073) mod 32749 = 2073 = 0b1000'0001'1001, whose
// twelve bits come out lowest first; then x = (421 * 2073 + 2073) mod 32749 =
// 874806 - 26 * 32749 = 23332 = 0b101'1011'0010'0100.
TEST(WalkCoin, DrawsTheBitsOfEachStateLowestFirst) {
    WalkCoin coin;
    std::string bits;
    for (int k = 0; k < 12 + 15; ++k) bits += coin.draw() ? '1' : '0';
    EXPECT_EQ(bits, std::string("100110000001") + "001001001101101");
}

}  // namespace
}  // namespace corvane
