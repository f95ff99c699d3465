/*
 * Turns a triangulation into plain values that tests can compare. Triangles and segments are first
 * put into one canonical form each, then the lists are sorted, so neither the starting corner nor
 * the storage order of faces affects equality. The remaining helpers build a triangulation, look
 * vertices up and count faces.
 */
#include "support/triangulation_helpers.h"

#include <algorithm>
#include <string>
#include <utility>

#include "geometry/predicates.h"
#include "triangulation/triangulation_validity.h"

namespace corvane::testing {

::testing::AssertionResult is_valid(DelaunayTriangulation const& t) {
    std::string const problem = validate_triangulation(t);
    if (problem.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem;
}

namespace {

bool before(Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

}  // namespace

Triangle triangle(Point2 a, Point2 b, Point2 c) {
    Point2 corners[3] = {a, b, c};
    int first = 0;
    for (int k = 1; k < 3; ++k) {
        if (before(corners[k], corners[first])) first = k;
    }
    Triangle t{};
    // Rotating instead of sorting keeps the orientation: (2,0), (1,1), (0,0) gives first = 2 and
    // becomes (0,0), (2,0), (1,1).
    for (int k = 0; k < 3; ++k) {
        t[2 * k] = corners[(first + k) % 3].x;
        t[2 * k + 1] = corners[(first + k) % 3].y;
    }
    return t;
}

Segment segment(Point2 a, Point2 b) {
    if (before(b, a)) std::swap(a, b);
    return {a.x, a.y, b.x, b.y};
}

std::vector<Triangle> triangles_of(DelaunayTriangulation const& t) {
    std::vector<Triangle> result;
    for (FaceHandle f : t.finite_faces())
        result.push_back(triangle(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point));
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<Segment> edges_of(DelaunayTriangulation const& t) {
    std::vector<Segment> result;
    for (Edge const e : t.finite_edges()) {
        // The edge's ends are the two corners of e.face other than the one at e.index.
        result.push_back(
            segment(e.face->vertex(next_index(e.index))->point, e.face->vertex(prev_index(e.index))->point));
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<VertexHandle> insert_all(DelaunayTriangulation& t, std::initializer_list<Point2> points) {
    std::vector<VertexHandle> result;
    // The first point has no predecessor, so its hint is null.
    for (Point2 p : points) result.push_back(t.insert(p, result.empty() ? nullptr : result.back()->face()));
    return result;
}

VertexHandle vertex_at(DelaunayTriangulation const& t, Point2 p) {
    for (VertexHandle v : t.finite_vertices()) {
        if (same_point(v->point, p)) return v;
    }
    return nullptr;
}

int degree(DelaunayTriangulation const& t, VertexHandle v) {
    FaceCirculator c = t.faces_around(v);
    // The loop below counts before it tests, so an empty circulator has to leave here.
    if (c.empty()) return 0;
    int n = 0;
    FaceCirculator const start = c;
    do {
        ++n;
        ++c;
    } while (!(c == start));
    return n;
}

}  // namespace corvane::testing
