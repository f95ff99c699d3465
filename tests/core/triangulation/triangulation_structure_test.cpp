#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/predicates.h"
#include "support/triangulation_helpers.h"
#include "triangulation/delaunay_triangulation.h"
#include "triangulation/triangulation_structure.h"
#include "triangulation/triangulation_validity.h"

namespace corvane {
namespace {

using testing::edges_of;
using testing::insert_all;
using testing::is_valid;
using testing::segment;
using testing::triangles_of;

std::vector<FaceHandle> faces_in_pool_order(DelaunayTriangulation const& t) {
    std::vector<FaceHandle> result;
    for (FaceHandle f : t.all_faces()) result.push_back(f);
    return result;
}

TEST(TriangulationStructure, StartsWithTheInfiniteVertexAlone) {
    DelaunayTriangulation const t;
    EXPECT_EQ(t.dimension(), -1);
    EXPECT_EQ(t.number_of_vertices(), 0u);
    EXPECT_EQ(t.structure().number_of_vertices(), 1u);
    ASSERT_EQ(t.number_of_faces(), 1u);
    FaceHandle const f = faces_in_pool_order(t)[0];
    EXPECT_EQ(f->vertex(0), t.infinite_vertex());
    EXPECT_EQ(f->vertex(1), nullptr);
    EXPECT_EQ(f->neighbor(0), nullptr);
    EXPECT_EQ(t.infinite_vertex()->face(), f);
    EXPECT_TRUE(t.finite_vertices().empty());
    EXPECT_TRUE(is_valid(t));
}

TEST(TriangulationStructure, OneVertexGivesTwoFacesThatAreEachOthersNeighbour) {
    DelaunayTriangulation t;
    VertexHandle const v = t.insert({1, 2});
    EXPECT_EQ(t.dimension(), 0);
    std::vector<FaceHandle> const faces = faces_in_pool_order(t);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0]->neighbor(0), faces[1]);
    EXPECT_EQ(faces[1]->neighbor(0), faces[0]);
    EXPECT_EQ(v->face()->vertex(0), v);
    EXPECT_TRUE(t.finite_edges().empty());
    EXPECT_TRUE(t.finite_faces().empty());
    EXPECT_TRUE(is_valid(t));
}

TEST(TriangulationStructure, ALineOfNVerticesHasNMinusOneFiniteSegmentsAndNoStars) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {3, 0}, {1, 0}, {-2, 0}, {7, 0}});
    EXPECT_EQ(t.dimension(), 1);
    EXPECT_EQ(t.number_of_faces(), 6u);  // n + 1 segments
    EXPECT_EQ(edges_of(t), (std::vector<testing::Segment>{segment({-2, 0}, {0, 0}), segment({0, 0}, {1, 0}),
                                                          segment({1, 0}, {3, 0}), segment({3, 0}, {7, 0})}));
    EXPECT_TRUE(t.faces_around(v[0]).empty());
    EXPECT_TRUE(t.finite_faces().empty());
    EXPECT_TRUE(is_valid(t));
}

TEST(TriangulationStructure, ADeletedFaceSlotIsReusedByTheNextFace) {
    TriangulationStructure s;
    VertexHandle const v = s.raise_dimension(nullptr, true);
    FaceHandle const a = s.new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr);
    FaceHandle const b = s.new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr);
    s.delete_face(a);
    EXPECT_EQ(s.new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr), a);
    s.delete_face(b);
    s.delete_face(a);
    EXPECT_EQ(s.new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr), a);
    EXPECT_EQ(s.new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr), b);
}

// A convex quadrilateral (0, 0), (4, 0), (5, 3), (0, 2), not cocircular, in
// a mutable copy of its structure. The first flip swaps the diagonal, and the
// new diagonal is f's edge at next_index(i); flipping that edge restores the
// original edges.
TEST(TriangulationStructure, FlippingTheNewDiagonalRestoresTheEdges) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {4, 0}, {5, 3}, {0, 2}});
    TriangulationStructure s;
    VertexHandle const infinite = s.copy_from(t.structure(), t.infinite_vertex());
    auto const edge_set = [&] {
        std::vector<testing::Segment> result;
        for (Edge const e : s.edges(infinite)) {
            result.push_back(
                segment(e.face->vertex(next_index(e.index))->point, e.face->vertex(prev_index(e.index))->point));
        }
        std::sort(result.begin(), result.end());
        return result;
    };
    std::vector<testing::Segment> const before = edge_set();
    ASSERT_EQ(before.size(), 5u);

    FaceHandle f = nullptr;
    for (FaceHandle g : s.all_faces()) {
        if (!g->has_vertex(infinite)) f = g;
    }
    ASSERT_NE(f, nullptr);
    int i = 0;
    while (f->neighbor(i)->has_vertex(infinite)) ++i;  // the diagonal: the other face is finite too
    FaceHandle const n = f->neighbor(i);
    VertexHandle const apex = f->vertex(i);
    VertexHandle const far = n->vertex(s.opposite_index(f, i));
    s.flip(f, i);
    EXPECT_EQ(f->vertex(i), apex);
    EXPECT_EQ(f->vertex(prev_index(i)), far);
    EXPECT_EQ(f->neighbor(next_index(i)), n);
    FaceHandle g = nullptr;
    int k = 0;
    EXPECT_TRUE(s.find_edge(apex, far, g, k));
    EXPECT_NE(edge_set(), before);

    s.flip(f, next_index(i));
    EXPECT_EQ(edge_set(), before);
    EXPECT_FALSE(s.find_edge(apex, far, g, k));
}

// The edge (1, 1)-(3, 2) of a small triangulation: each direction answers the
// face on its right, so the two answers are the edge's two faces.
TEST(TriangulationStructure, FindEdgeAnswersTheFaceOnTheRightOfEachDirection) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(t, {{0, 0}, {4, 0}, {1, 1}, {3, 2}, {0, 4}, {4, 4}});
    FaceHandle ab = nullptr, ba = nullptr;
    int i = 0, j = 0;
    ASSERT_TRUE(t.find_edge(v[2], v[3], ab, i));
    ASSERT_TRUE(t.find_edge(v[3], v[2], ba, j));
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab->neighbor(i), ba);
    // In a counter-clockwise face the third vertex of the face on the right
    // of a -> b makes a clockwise turn a -> b -> c.
    EXPECT_EQ(orientation(v[2]->point, v[3]->point, ab->vertex(i)->point), -1);
    EXPECT_EQ(orientation(v[3]->point, v[2]->point, ba->vertex(j)->point), -1);
    // The face runs through its edge counter-clockwise, from b to a.
    EXPECT_EQ(ab->vertex(next_index(i)), v[3]);
    EXPECT_EQ(ab->vertex(prev_index(i)), v[2]);

    FaceHandle f = nullptr;
    // (1, 1) lies on the segment (0, 0)-(4, 4), which is therefore no edge.
    EXPECT_FALSE(t.find_edge(v[0], v[5], f, i));
    ASSERT_TRUE(t.find_face(v[2], v[3], ab->vertex(i), f));
    EXPECT_EQ(f, ab);
    ASSERT_TRUE(t.find_face(v[3], v[2], ab->vertex(i), f));
    EXPECT_EQ(f, ab);
    EXPECT_FALSE(t.find_face(v[0], v[5], v[2], f));
}

// Same dimension, same records in the same pool order, same points and links
// (through the copy's own handles), and no link into the original.
TEST(TriangulationStructure, CopyIsDeepEqualAndIndependent) {
    DelaunayTriangulation t;
    std::vector<VertexHandle> const v = insert_all(
        t, {{0, 0}, {5, 1}, {2, 4}, {6, 6}, {1, 7}, {3, 3}, {8, 2}, {9, 5}, {7, 9}, {4, 6}, {2, 9}, {10, 0}});
    // 12 vertices have 2 * 12 - 2 = 22 faces, more than the first block of 14;
    // removing six leaves 10 faces in slots spread over two blocks.
    for (int k : {11, 9, 7, 5, 3, 1}) t.remove(v[k]);
    ASSERT_EQ(t.structure().face_pool().capacity(), 14u + 30u);
    DelaunayTriangulation copy(t);
    EXPECT_TRUE(is_valid(copy));
    EXPECT_EQ(copy.dimension(), t.dimension());
    EXPECT_EQ(copy.number_of_vertices(), t.number_of_vertices());
    EXPECT_EQ(triangles_of(copy), triangles_of(t));

    std::vector<FaceHandle> const original_faces = faces_in_pool_order(t);
    std::vector<FaceHandle> const copied_faces = faces_in_pool_order(copy);
    ASSERT_EQ(copied_faces.size(), original_faces.size());
    for (std::size_t k = 0; k < copied_faces.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(copied_faces[k]->vertex(i)->point.x, original_faces[k]->vertex(i)->point.x);
            EXPECT_EQ(copied_faces[k]->vertex(i)->point.y, original_faces[k]->vertex(i)->point.y);
            EXPECT_EQ(copy.is_infinite(copied_faces[k]->vertex(i)), t.is_infinite(original_faces[k]->vertex(i)));
            EXPECT_NE(copied_faces[k]->neighbor(i), original_faces[k]->neighbor(i));
        }
    }
    // Without the source's free slots, the copy's 10 faces fit its first block.
    EXPECT_EQ(copy.number_of_faces(), 10u);
    EXPECT_EQ(copy.structure().face_pool().capacity(), 14u);

    std::vector<testing::Triangle> const before = triangles_of(t);
    copy.insert({4, 9});
    copy.remove(testing::vertex_at(copy, {0, 0}));
    EXPECT_EQ(triangles_of(t), before);
    EXPECT_TRUE(is_valid(t));
    EXPECT_TRUE(is_valid(copy));

    DelaunayTriangulation assigned;
    assigned.insert({100, 100});
    assigned = copy;
    EXPECT_EQ(triangles_of(assigned), triangles_of(copy));
    EXPECT_TRUE(is_valid(assigned));
}

TEST(TriangulationStructure, CopiesOfLowDimensionsAreValid) {
    DelaunayTriangulation t;
    for (Point2 p : {Point2{0, 0}, Point2{2, 0}, Point2{1, 0}}) {
        DelaunayTriangulation const copy(t);
        EXPECT_EQ(copy.dimension(), t.dimension());
        EXPECT_TRUE(is_valid(copy));
        t.insert(p);
    }
}

TEST(TriangulationStructure, ClearingReturnsToTheInfiniteVertexAlone) {
    DelaunayTriangulation t;
    insert_all(t, {{0, 0}, {5, 1}, {2, 4}, {6, 6}, {1, 7}, {3, 3}, {8, 2}, {9, 9}, {4, 8}});
    t.clear();
    EXPECT_EQ(t.dimension(), -1);
    EXPECT_EQ(t.number_of_vertices(), 0u);
    EXPECT_EQ(t.number_of_faces(), 1u);
    EXPECT_EQ(t.structure().face_pool().capacity(), 14u);
    EXPECT_EQ(t.structure().vertex_pool().capacity(), 14u);
    EXPECT_TRUE(is_valid(t));
    t.insert({1, 1});
    EXPECT_EQ(t.dimension(), 0);
}

// A vertex made to point at a face of another vertex, or at a face slot
// freed by a removal: the check names the vertex and what is wrong with it.
TEST(TriangulationValidity, NamesAVertexWhoseFaceIsFreedOrDoesNotHoldIt) {
    for (bool const freed : {false, true}) {
        DelaunayTriangulation t;
        VertexHandle corner = nullptr, opposite = nullptr, middle = nullptr;
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                VertexHandle const v = t.insert({i + 0.01 * j, j + 0.013 * i});
                if (i == 0 && j == 0) corner = v;
                if (i == 0 && j == 9) opposite = v;
                if (i == 5 && j == 5) middle = v;
            }
        }
        ASSERT_TRUE(is_valid(t));
        FaceHandle target = opposite->face();
        if (freed) {
            // Removing a vertex of six faces leaves four: two slots stay free.
            std::vector<FaceHandle> around;
            FaceCirculator c = t.faces_around(middle);
            FaceCirculator const start = c;
            do {
                around.push_back(*c);
                ++c;
            } while (!(c == start));
            t.remove(middle);
            std::vector<FaceHandle> const live = faces_in_pool_order(t);
            auto const gone = std::find_if(around.begin(), around.end(), [&](FaceHandle f) {
                return std::find(live.begin(), live.end(), f) == live.end();
            });
            ASSERT_NE(gone, around.end());
            target = *gone;
        }
        corner->set_face(target);
        std::string const problem = validate_triangulation(t);
        EXPECT_TRUE(problem.starts_with("vertex ")) << problem;
        EXPECT_NE(problem.find(" (0, 0)"), std::string::npos) << problem;
        EXPECT_TRUE(problem.ends_with(freed ? " has no live face" : " does not hold it")) << problem;
    }
}

}  // namespace
}  // namespace corvane
