#pragma once

#include <cstddef>
#include <vector>

#include "geometry/point.h"
#include "geometry/predicates.h"
#include "triangulation/edge_ring.h"
#include "triangulation/triangulation_structure.h"
#include "triangulation/walk_coin.h"

// The Delaunay triangulation of the placement's points: point location by a
// randomised visibility walk, insertion with edge flips that restore the empty
// circle property, and vertex removal that refills the hole. All geometric
// decisions are the double predicates of geometry/predicates.h.

namespace corvane {

enum LocationKind { ON_VERTEX = 0, ON_EDGE = 1, IN_FACE = 2, OUTSIDE_HULL = 3, OUTSIDE_SPAN = 4 };

// Where a point lies:
//   ON_VERTEX     a face having the vertex, its index (null face and 4 in dimension 0)
//   ON_EDGE       a face having the edge, the index opposite it (2 in dimension 1)
//   IN_FACE       the finite face strictly containing the point, 4
//   OUTSIDE_HULL  an infinite face whose hull edge sees the point, index of the infinite vertex
//   OUTSIDE_SPAN  null, 4: off the affine hull of the vertices
struct Location {
    FaceHandle face = nullptr;
    LocationKind kind = OUTSIDE_SPAN;
    int index = 4;
};

class DelaunayTriangulation {
public:
    // Construction and copy construction seed the C library's generator with
    // the current time (the placement's random draws come from it).
    DelaunayTriangulation();
    DelaunayTriangulation(DelaunayTriangulation const& other);
    DelaunayTriangulation& operator=(DelaunayTriangulation const& other);
    ~DelaunayTriangulation() = default;

    // Back to the state after construction, without reseeding.
    void clear();

    int dimension() const { return structure_.dimension(); }
    VertexHandle infinite_vertex() const { return infinite_vertex_; }
    bool is_infinite(FaceHandle f) const { return f->has_vertex(infinite_vertex_); }
    bool is_infinite(VertexHandle v) const { return v == infinite_vertex_; }
    std::size_t number_of_vertices() const { return structure_.number_of_vertices() - 1; }
    std::size_t number_of_faces() const { return structure_.number_of_faces(); }
    TriangulationStructure const& structure() const { return structure_; }

    // +1, 0, -1: p inside, on, outside the circle of f; for an infinite face
    // the inside is the open half-plane beyond its hull edge.
    int circle_side(FaceHandle f, Point2 p) const;

    // hint: null, or a live face where the walk starts.
    Location locate(Point2 p, FaceHandle hint = nullptr);
    // The vertex at p for the location `locate` just gave; no Delaunay repair.
    VertexHandle insert_located(Point2 p, LocationKind kind, FaceHandle face, int index);
    // Restores the empty circle property around a new vertex.
    void legalize_around(VertexHandle v);
    // The vertex at p: a new one, or the existing vertex with p's coordinates.
    VertexHandle insert(Point2 p, FaceHandle hint = nullptr);
    // v: a live finite vertex.
    void remove(VertexHandle v);

    bool find_edge(VertexHandle va, VertexHandle vb, FaceHandle& f, int& i) const {
        return structure_.find_edge(va, vb, f, i);
    }
    bool find_face(VertexHandle a, VertexHandle b, VertexHandle c, FaceHandle& f) const {
        return structure_.find_face(a, b, c, f);
    }
    FaceCirculator faces_around(VertexHandle v) const { return structure_.faces_around(v); }
    FaceCirculator faces_around(VertexHandle v, FaceHandle start) const { return structure_.faces_around(v, start); }

    EdgeRange finite_edges() const { return structure_.edges(infinite_vertex_); }
    FiniteFaceRange finite_faces() const;
    FiniteVertexRange finite_vertices() const;
    FaceRange all_faces() const { return structure_.all_faces(); }

private:
    Location walk_locate(FaceHandle start, Point2 p);
    Location walk_from(FaceHandle prev, FaceHandle c, Point2 p);
    static Location settle_walk(FaceHandle c, int const o[3]);
    Location locate_on_line(Point2 p) const;
    Location locate_beyond_end(FaceHandle infinite_segment, Point2 p) const;
    VertexHandle extend_convex_hull(Point2 p, FaceHandle f);
    VertexHandle extend_affine_hull(Point2 p);
    void legalize_edge(FaceHandle f, int i);
    // circle_side with the infinite vertex passed in: Delaunay repair keeps
    // it in a register, where the member would be loaded again after every
    // flip (the flip's stores could, for all the compiler knows, change it).
    static int circle_side(FaceHandle f, Point2 p, VertexHandle infinite);
    // in_circle for the finite face f, out of line: see circle_side.
    [[gnu::noinline]] static int in_circle_near_tie(FaceHandle f, Point2 p);
    VertexHandle only_finite_vertex() const;

    bool removal_lowers_dimension(VertexHandle v) const;
    void open_hole(VertexHandle v, EdgeRing& hole);
    void retriangulate_hole();
    EdgeRing& push_hole();

    TriangulationStructure structure_;
    VertexHandle infinite_vertex_ = nullptr;
    WalkCoin coin_;

    // Scratch lists kept between operations so that insertion and removal
    // allocate nothing once they have warmed up.
    std::vector<FaceHandle> hull_cw_;
    std::vector<FaceHandle> hull_ccw_;
    std::vector<Edge> legalize_stack_;
    std::vector<FaceHandle> hole_faces_;
    std::vector<EdgeRing> holes_;
    std::size_t hole_count_ = 0;
};

// Defined here because Delaunay repair calls it once per edge it checks.
// The finite case is in_circle split at its rare step: where rounding may
// have decided the sign, in_circle_near_tie runs the whole of in_circle on
// the points read from the records again, and elsewhere the rounded sign is
// in_circle's answer, so the answers are in_circle's. The split keeps the
// loop from holding a second copy of the coordinates for the exact test: it
// has more live values than registers, and that copy cost loads and spills
// on every test.
inline int DelaunayTriangulation::circle_side(FaceHandle f, Point2 p) const {
    return circle_side(f, p, infinite_vertex_);
}

inline int DelaunayTriangulation::circle_side(FaceHandle f, Point2 p, VertexHandle infinite) {
    VertexHandle const a = f->vertex(0), b = f->vertex(1), c = f->vertex(2);
    if (a != infinite && b != infinite && c != infinite) [[likely]] {
        InCircleRounded const rounded = in_circle_rounded(a->point, b->point, c->point, p);
        if (rounded.may_be_decided_by_rounding()) [[unlikely]]
            return in_circle_near_tie(f, p);
        return rounded.sign();
    }
    int const i = f->index_of_vertex(infinite);
    return orientation(f->vertex(next_index(i))->point, f->vertex(prev_index(i))->point, p);
}

}  // namespace corvane
