#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/triangulation_helpers.h"
#include "triangulation/delaunay_triangulation.h"

namespace corvane {
namespace {

using testing::edges_of;
using testing::insert_all;
using testing::is_valid;
using testing::segment;
using testing::triangles_of;
using testing::vertex_at;

// --- removals that lower the dimension ---------------------------------------

struct LoweringCase {
    char const* name;
    std::vector<Point2> points;
    Point2 removed;
    int dimension;
    std::size_t faces;
    std::vector<testing::Segment> edges;
};

void PrintTo(LoweringCase const& c, std::ostream* out) { *out << c.name; }

class LoweringRemoval : public ::testing::TestWithParam<LoweringCase> {};

TEST_P(LoweringRemoval, LeavesTheLowerDimension) {
    LoweringCase const& c = GetParam();
    DelaunayTriangulation t;
    for (Point2 p : c.points) t.insert(p);
    t.remove(vertex_at(t, c.removed));
    EXPECT_EQ(t.dimension(), c.dimension);
    EXPECT_EQ(t.number_of_vertices(), c.points.size() - 1);
    EXPECT_EQ(t.number_of_faces(), c.faces);
    EXPECT_EQ(edges_of(t), c.edges);
    EXPECT_EQ(vertex_at(t, c.removed), nullptr);
    EXPECT_TRUE(is_valid(t));
}

INSTANTIATE_TEST_SUITE_P(
    Removal, LoweringRemoval,
    ::testing::Values(
        LoweringCase{"only_vertex", {{1, 1}}, {1, 1}, -1, 1, {}},
        LoweringCase{"one_of_two", {{1, 1}, {2, 3}}, {2, 3}, 0, 2, {}},
        LoweringCase{"middle_of_three_on_a_line", {{0, 0}, {2, 0}, {1, 0}}, {1, 0}, 1, 3, {segment({0, 0}, {2, 0})}},
        LoweringCase{"end_of_three_on_a_line", {{0, 0}, {2, 0}, {1, 0}}, {0, 0}, 1, 3, {segment({1, 0}, {2, 0})}},
        LoweringCase{"end_of_four_on_a_vertical_line",
                     {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
                     {0, 3},
                     1,
                     4,
                     {segment({0, 0}, {0, 1}), segment({0, 1}, {0, 2})}},
        LoweringCase{"vertex_of_a_single_triangle", {{0, 0}, {2, 0}, {0, 2}}, {0, 2}, 1, 3, {segment({0, 0}, {2, 0})}},
        LoweringCase{"only_vertex_off_a_line",
                     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 5}},
                     {1, 5},
                     1,
                     5,
                     {segment({0, 0}, {1, 0}), segment({1, 0}, {2, 0}), segment({2, 0}, {3, 0})}}),
    [](auto const& info) { return std::string(info.param.name); });

// After removing an end of a line, its neighbour is the new end: a point
// beyond it is outside the hull.
TEST(Removal, TheNeighbourOfARemovedEndBecomesTheEnd) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {1, 0}, {2, 0}});
    t.remove(vertex_at(t, {0, 0}));
    Location const at = t.locate({0.5, 0});
    EXPECT_EQ(at.kind, OUTSIDE_HULL);
    EXPECT_TRUE(at.face->has_vertex(vertex_at(t, {1, 0})));
}

// --- removal in the plane ----------------------------------------------------

// Inserting a point and removing it again restores the triangles: the
// Delaunay triangulation of points in general position is unique.
TEST(Removal, UndoesAnInsertionInGeneralPosition) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coordinate(0, 100);
    DelaunayTriangulation t;
    for (int k = 0; k < 200; ++k) t.insert({coordinate(rng), coordinate(rng)});
    std::vector<testing::Triangle> const before = triangles_of(t);
    for (int k = 0; k < 30; ++k) {
        // Inside the hull, near it and far outside it.
        double const reach = k < 10 ? 100 : (k < 20 ? 110 : 400);
        Point2 const p{std::uniform_real_distribution<double>(-reach + 100, reach)(rng),
                       std::uniform_real_distribution<double>(-reach + 100, reach)(rng)};
        VertexHandle const v = t.insert(p);
        ASSERT_EQ(t.number_of_vertices(), 201u) << "point " << k;
        t.remove(v);
        ASSERT_EQ(triangles_of(t), before) << "point " << k << " (" << p.x << ", " << p.y << ")";
    }
    EXPECT_TRUE(is_valid(t));
}

// Removing the bottom apex (2, -1) below the hull edge line y = 0 leaves
// (0, 0), (2, 0), (4, 0) collinear on the hull: (2, 0) stays a hull vertex,
// so the hull has five edges and there are five infinite faces.
TEST(Removal, OfAHullVertexKeepsNewlyCollinearHullVertices) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {2, -1}, {4, 0}, {4, 4}, {0, 4}, {2, 0}, {2, 2}});
    t.remove(vertex_at(t, {2, -1}));
    EXPECT_TRUE(is_valid(t));
    std::vector<testing::Segment> const edges = edges_of(t);
    EXPECT_TRUE(std::find(edges.begin(), edges.end(), segment({0, 0}, {2, 0})) != edges.end());
    EXPECT_TRUE(std::find(edges.begin(), edges.end(), segment({2, 0}, {4, 0})) != edges.end());
    std::size_t infinite_faces = 0;
    for (FaceHandle f : t.all_faces()) infinite_faces += t.is_infinite(f);
    EXPECT_EQ(infinite_faces, 5u);
}

// The twelve integer points of x^2 + y^2 = 25 around a centre vertex: the
// hole left by the centre is bounded by cocircular vertices. Its filling must
// not overlap: ten triangles whose areas add up to the twelve-gon's area.
// One quadrant of the twelve-gon, (0, 0) (5, 0) (4, 3) (3, 4) (0, 5), has the
// shoelace sum 0 + 15 + 7 + 15 + 0 = 37, area 18.5; all four: 74.
TEST(Removal, FillsACocircularHoleWithoutOverlap) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0},
                   {5, 0},
                   {4, 3},
                   {3, 4},
                   {0, 5},
                   {-3, 4},
                   {-4, 3},
                   {-5, 0},
                   {-4, -3},
                   {-3, -4},
                   {0, -5},
                   {3, -4},
                   {4, -3}});
    t.remove(vertex_at(t, {0, 0}));
    EXPECT_TRUE(is_valid(t));
    double area = 0;
    std::size_t triangles = 0;
    for (FaceHandle f : t.finite_faces()) {
        Point2 const a = f->vertex(0)->point, b = f->vertex(1)->point, c = f->vertex(2)->point;
        area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        ++triangles;
    }
    EXPECT_EQ(triangles, 10u);
    EXPECT_EQ(area, 74.0);
}

// Frees the removed vertex's slot and the deleted faces' slots for reuse.
TEST(Removal, LeavesExactPoolCounts) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}, {3, 1}});
    t.remove(v[4]);
    EXPECT_EQ(t.number_of_vertices(), 5u);
    EXPECT_EQ(t.number_of_faces(), 2 * 5u - 2);
    EXPECT_TRUE(t.structure().vertex_pool().counts_consistent());
    EXPECT_TRUE(t.structure().face_pool().counts_consistent());
    EXPECT_EQ(t.insert({1, 2}), v[4]);  // the freed vertex slot is the first one reused
}

}  // namespace
}  // namespace corvane
