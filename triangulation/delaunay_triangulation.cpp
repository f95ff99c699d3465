#include "triangulation/delaunay_triangulation.h"

#include <cstdlib>
#include <ctime>

#include "geometry/predicates.h"
#include "triangulation/expensive_checks.h"

namespace corvane {

namespace {

void seed_c_random_generator() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

}  // namespace

DelaunayTriangulation::DelaunayTriangulation() {
    seed_c_random_generator();
    infinite_vertex_ = structure_.raise_dimension(nullptr, true);
}

DelaunayTriangulation::DelaunayTriangulation(DelaunayTriangulation const& other) {
    seed_c_random_generator();
    infinite_vertex_ = structure_.copy_from(other.structure_, other.infinite_vertex_);
}

DelaunayTriangulation& DelaunayTriangulation::operator=(DelaunayTriangulation const& other) {
    if (this != &other) {
        seed_c_random_generator();
        infinite_vertex_ = structure_.copy_from(other.structure_, other.infinite_vertex_);
        coin_.reset();
    }
    return *this;
}

void DelaunayTriangulation::clear() {
    structure_.clear();
    infinite_vertex_ = structure_.raise_dimension(nullptr, true);
    coin_.reset();
}

FiniteFaceRange DelaunayTriangulation::finite_faces() const {
    auto const& pool = structure_.face_pool();
    KeepFiniteFace const keep{infinite_vertex_};
    if (dimension() < 2) return FiniteFaceRange(pool.end(), pool.end(), keep);
    return FiniteFaceRange(pool.begin(), pool.end(), keep);
}

FiniteVertexRange DelaunayTriangulation::finite_vertices() const {
    auto const& pool = structure_.vertex_pool();
    return FiniteVertexRange(pool.begin(), pool.end(), KeepFiniteVertex{infinite_vertex_});
}

// Visibility walk. Each step leaves the face through an edge that has p
// strictly on its far side; after the first step the edge of entry is not
// tested again, and a coin picks which of the other two is tested first, so
// that the walk cannot cycle.
//
// Edge e of a face runs from its vertex e to vertex next_index(e) and leads
// to neighbour prev_index(e); o[e] is the orientation of p against it.
//
// A later step computes both orientations and picks the exit without a
// branch: which edge p leaves by, and which the coin tests first, are as good
// as random, and a mispredicted branch costs more than the second test.
Location DelaunayTriangulation::walk_locate(FaceHandle start, Point2 p) {
    FaceHandle c = start;
    if (c->has_vertex(infinite_vertex_)) return {c, OUTSIDE_HULL, c->index_of_vertex(infinite_vertex_)};
    coin_.draw();
    int o[3];
    o[0] = orientation(c->vertex(0)->point, c->vertex(1)->point, p);
    if (o[0] < 0) return walk_from(c, c->neighbor(2), p);
    o[1] = orientation(c->vertex(1)->point, c->vertex(2)->point, p);
    if (o[1] < 0) return walk_from(c, c->neighbor(0), p);
    o[2] = orientation(c->vertex(2)->point, c->vertex(0)->point, p);
    if (o[2] < 0) return walk_from(c, c->neighbor(1), p);
    return settle_walk(c, o);
}

// The walk's later steps, from face `prev` into its neighbour c; the first
// step's draw has been spent.
Location DelaunayTriangulation::walk_from(FaceHandle prev, FaceHandle c, Point2 p) {
    for (;;) {
        if (c->has_vertex(infinite_vertex_)) return {c, OUTSIDE_HULL, c->index_of_vertex(infinite_vertex_)};
        bool const left_first = coin_.draw();
        // k: the vertex opposite the edge of entry. Edge k runs from it, edge
        // prev_index(k) ends at it; left first tests edge k first.
        int const k = c->index_of_neighbor_unbranched(prev);
        int const kn = next_index(k), kp = prev_index(k);
        Point2 const pk = c->vertex(k)->point;
        int const ok = orientation(pk, c->vertex(kn)->point, p);
        int const op = orientation(c->vertex(kp)->point, pk, p);
        bool const out_k = ok < 0, out_p = op < 0;
        if (!out_k && !out_p) {
            int o[3];
            o[k] = ok;
            o[kp] = op;
            o[kn] = 1;
            return settle_walk(c, o);
        }
        // Through edge k when p is beyond it and either it is tested first
        // or p is not beyond the other.
        bool const through_k = out_k && (left_first || !out_p);
        prev = c;
        c = c->neighbor(through_k ? kp : kn);
    }
}

// p is in c or on its boundary: o holds the orientations against c's edges.
Location DelaunayTriangulation::settle_walk(FaceHandle c, int const o[3]) {
    int const zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
    if (zeros == 0) return {c, IN_FACE, 4};
    if (zeros == 1) return {c, ON_EDGE, o[0] == 0 ? 2 : (o[1] == 0 ? 0 : 1)};
    // Three zeros happen only for a point with a NaN coordinate; it is
    // then answered as a vertex, so it is never inserted.
    return {c, ON_VERTEX, o[0] != 0 ? 2 : (o[1] != 0 ? 0 : 1)};
}

// One end of the line: ff is an infinite segment, f its finite neighbour.
Location DelaunayTriangulation::locate_beyond_end(FaceHandle ff, Point2 p) const {
    int const iv = ff->index_of_vertex(infinite_vertex_);
    FaceHandle const f = ff->neighbor(iv);
    int const i = f->index_of_neighbor(ff);
    Point2 const a = f->vertex(1 - i)->point;
    Point2 const b = f->vertex(i)->point;
    if (strictly_between(p, a, b)) return {ff, OUTSIDE_HULL, iv};
    if (same_point(p, a)) return {f, ON_VERTEX, 1 - i};
    return {nullptr, OUTSIDE_SPAN, 4};
}

Location DelaunayTriangulation::locate_on_line(Point2 p) const {
    FaceHandle const ff = infinite_vertex_->face();
    int const iv = ff->index_of_vertex(infinite_vertex_);
    FaceHandle const f = ff->neighbor(iv);
    if (orientation(f->vertex(0)->point, f->vertex(1)->point, p) != 0) return {nullptr, OUTSIDE_SPAN, 4};

    Location at_end = locate_beyond_end(ff, p);
    if (at_end.face != nullptr) return at_end;
    at_end = locate_beyond_end(ff->neighbor(1 - iv), p);
    if (at_end.face != nullptr) return at_end;

    for (Edge const e : finite_edges()) {
        Point2 const a = e.face->vertex(0)->point;
        Point2 const b = e.face->vertex(1)->point;
        if (same_point(p, b)) return {e.face, ON_VERTEX, 1};
        if (strictly_between(a, p, b)) return {e.face, ON_EDGE, 2};
    }
    return {nullptr, OUTSIDE_SPAN, 4};
}

Location DelaunayTriangulation::locate(Point2 p, FaceHandle hint) {
    if (dimension() < 1) {
        if (dimension() < 0) return {nullptr, OUTSIDE_SPAN, 4};
        if (same_point(p, only_finite_vertex()->point)) return {nullptr, ON_VERTEX, 4};
        return {nullptr, OUTSIDE_SPAN, 4};
    }
    if (dimension() == 1) return locate_on_line(p);
    FaceHandle start = hint;
    if (start == nullptr) {
        FaceHandle const f = infinite_vertex_->face();
        start = f->neighbor(f->index_of_vertex(infinite_vertex_));
    } else if (start->has_vertex(infinite_vertex_)) {
        start = start->neighbor(start->index_of_vertex(infinite_vertex_));
    }
    return walk_locate(start, p);
}

VertexHandle DelaunayTriangulation::only_finite_vertex() const {
    for (VertexHandle v : finite_vertices()) return v;
    return nullptr;
}

VertexHandle DelaunayTriangulation::insert_located(Point2 p, LocationKind kind, FaceHandle face, int index) {
    VertexHandle v = nullptr;
    if (dimension() < 0) {
        v = structure_.raise_dimension(nullptr, true);
    } else if (dimension() == 0) {
        if (kind == ON_VERTEX) return only_finite_vertex();
        v = structure_.raise_dimension(infinite_vertex_, true);
    } else {
        switch (kind) {
        case ON_VERTEX: return face->vertex(index);
        case ON_EDGE: v = structure_.split_edge(face, index); break;
        case IN_FACE: v = structure_.split_face(face); break;
        case OUTSIDE_HULL: return extend_convex_hull(p, face);
        case OUTSIDE_SPAN: return extend_affine_hull(p);
        default: return nullptr;
        }
    }
    v->point = p;
    return v;
}

VertexHandle DelaunayTriangulation::extend_convex_hull(Point2 p, FaceHandle f) {
    if (dimension() == 1) {
        VertexHandle const v = structure_.split_edge(f, 2);
        v->point = p;
        return v;
    }
    // The hull edges next to f that p also sees strictly from outside, walking
    // clockwise (hull_cw_) and counter-clockwise (hull_ccw_) around infinity.
    hull_cw_.clear();
    hull_ccw_.clear();
    for (FaceHandle g = f;;) {
        g = g->neighbor(prev_index(g->index_of_vertex(infinite_vertex_)));
        int const j = g->index_of_vertex(infinite_vertex_);
        if (orientation(p, g->vertex(next_index(j))->point, g->vertex(prev_index(j))->point) != 1) break;
        hull_cw_.push_back(g);
    }
    for (FaceHandle g = f;;) {
        g = g->neighbor(next_index(g->index_of_vertex(infinite_vertex_)));
        int const j = g->index_of_vertex(infinite_vertex_);
        if (orientation(p, g->vertex(next_index(j))->point, g->vertex(prev_index(j))->point) != 1) break;
        hull_ccw_.push_back(g);
    }

    VertexHandle const v = structure_.split_face(f);
    v->point = p;
    for (FaceHandle g : hull_cw_) structure_.flip(g, next_index(g->index_of_vertex(infinite_vertex_)));
    for (FaceHandle g : hull_ccw_) structure_.flip(g, prev_index(g->index_of_vertex(infinite_vertex_)));

    FaceCirculator c = faces_around(v);
    while (!(*c)->has_vertex(infinite_vertex_)) ++c;
    infinite_vertex_->set_face(*c);
    return v;
}

VertexHandle DelaunayTriangulation::extend_affine_hull(Point2 p) {
    FaceHandle const f = (*finite_edges().begin()).face;
    bool const orient = orientation(f->vertex(0)->point, f->vertex(1)->point, p) == 1;
    VertexHandle const v = structure_.raise_dimension(infinite_vertex_, orient);
    v->point = p;
    return v;
}

int DelaunayTriangulation::in_circle_near_tie(FaceHandle f, Point2 p) {
    return in_circle(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point, p);
}

// Flips until the edge of f opposite its vertex i (the new vertex v) is
// locally Delaunay. The recursion "legalize (f, i), then (n, index of v in
// n)" runs on an explicit stack in the same depth-first order: after a flip
// the same face is legalized again at once (it keeps v at index i) and n
// waits on the stack. n holds v after the flip and nothing on f's side
// changes n's vertices (later flips there only relink its neighbours), so
// the index of v that the flip reports still holds when n's turn comes.
//
// The stack lives in legalize_stack_'s storage, but its top is a local
// count: a count kept in the vector would be reloaded after every flip,
// whose stores could alias it, and every pop would wait for that load.
[[gnu::always_inline]] inline void DelaunayTriangulation::legalize_edge(FaceHandle f, int i) {
    Point2 const p = f->vertex(i)->point;
    VertexHandle const infinite = infinite_vertex_;
    Edge* waiting = legalize_stack_.data();
    std::size_t capacity = legalize_stack_.size();
    std::size_t depth = 0;
    for (;;) {
        // f and i stay the same while f's edge i flips, so what the flip
        // derives from i alone is computed once per face here.
        for (FaceHandle n = f->neighbor(i); circle_side(n, p, infinite) == 1; n = f->neighbor(i)) {
            if (depth == capacity) {
                legalize_stack_.resize(2 * capacity + 16);
                waiting = legalize_stack_.data();
                capacity = legalize_stack_.size();
            }
            waiting[depth++] = {n, structure_.flip(f, i)};
        }
        if (depth == 0) return;
        --depth;
        f = waiting[depth].face;
        i = waiting[depth].index;
    }
}

void DelaunayTriangulation::legalize_around(VertexHandle v) {
    if (dimension() < 2) return;
    FaceHandle f = v->face();
    FaceHandle const start = f;
    FaceHandle next = nullptr;
    do {
        int const i = f->index_of_vertex(v);
        next = f->neighbor(next_index(i));
        legalize_edge(f, i);
        f = next;
    } while (next != start);
}

VertexHandle DelaunayTriangulation::insert(Point2 p, FaceHandle hint) {
    CheckedOnReturn const check(*this, "insertion");
    Location const at = locate(p, hint);
    VertexHandle const v = insert_located(p, at.kind, at.face, at.index);
    if (v != nullptr) legalize_around(v);
    return v;
}

}  // namespace corvane
