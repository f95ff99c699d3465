#include <cassert>

#include "geometry/predicates.h"
#include "triangulation/delaunay_triangulation.h"
#include "triangulation/expensive_checks.h"

// Vertex removal: the faces around the vertex are deleted and the hole is
// filled by cutting ears, each ear's apex being the boundary vertex whose
// triangle with the base edge has an empty circle. A hole is a list of edges
// (g, k) of the faces outside it, counter-clockwise around the hole; seen
// from inside, (g, k) runs from g.vertex(prev_index(k)) to
// g.vertex(next_index(k)), and g's neighbour k is null while the hole is open.

namespace corvane {

namespace {

// The vertex that closes the triangle on a base edge, and the position in
// the hole of the edge it ends (the cut).
struct Apex {
    VertexHandle vertex;
    std::size_t cut;
};

// The apex for the base a -> b, `hole` holding the edges after the base:
// the end point of an edge strictly left of a -> b, a later candidate
// replacing it only when strictly inside the circle through a, b and it, so
// that the triangle's circle holds no other hole vertex. With none, the apex
// is the infinite vertex, cut at the edge that ends there. The last
// edge ends at a and is no candidate.
Apex apex_of(EdgeRing const& hole, Point2 pa, Point2 pb, VertexHandle infinite) {
    VertexHandle w = infinite;
    std::size_t cut = 0;
    for (std::size_t k = 0; k + 1 < hole.size(); ++k) {
        VertexHandle const vv = hole[k].face->vertex(next_index(hole[k].index));
        if (vv == infinite) {
            if (w == infinite) cut = k;
        } else if (orientation(pa, pb, vv->point) == 1) {
            if (w == infinite || in_circle(pa, pb, w->point, vv->point) == 1) {
                w = vv;
                cut = k;
            }
        }
    }
    return {w, cut};
}

}  // namespace

void DelaunayTriangulation::remove(VertexHandle v) {
    assert(v != nullptr && v != infinite_vertex_);
    CheckedOnReturn const check(*this, "removal");
    if (dimension() == 2) {
        if (removal_lowers_dimension(v)) {
            structure_.lower_dimension(v);
            return;
        }
        hole_count_ = 0;
        open_hole(v, push_hole());
        retriangulate_hole();
        structure_.delete_vertex(v);
        return;
    }
    if (number_of_vertices() <= 2) {
        structure_.lower_dimension(v);
    } else {
        structure_.remove_on_line(v);
    }
}

// True when every finite face holds v and v's neighbours are collinear: the
// vertices left after the removal span only a line.
bool DelaunayTriangulation::removal_lowers_dimension(VertexHandle v) const {
    for (FaceHandle f : finite_faces()) {
        if (!f->has_vertex(v)) return false;
    }
    FaceCirculator c = faces_around(v);
    while (is_infinite(*c)) ++c;
    FaceCirculator const start = c;
    int const i = (*start)->index_of_vertex(v);
    Point2 const p = (*start)->vertex(prev_index(i))->point;
    Point2 const q = (*start)->vertex(next_index(i))->point;
    for (++c; !(c == start); ++c) {
        VertexHandle const r = (*c)->vertex(next_index((*c)->index_of_vertex(v)));
        if (r != infinite_vertex_ && orientation(p, q, r->point) != 0) return false;
    }
    return true;
}

EdgeRing& DelaunayTriangulation::push_hole() {
    if (hole_count_ == holes_.size()) holes_.emplace_back();
    EdgeRing& hole = holes_[hole_count_++];
    hole.clear();
    return hole;
}

void DelaunayTriangulation::open_hole(VertexHandle v, EdgeRing& hole) {
    hole_faces_.clear();
    FaceHandle const start = v->face();
    FaceHandle f = start;
    do {
        int const i = f->index_of_vertex(v);
        FaceHandle const next = f->neighbor(next_index(i));
        FaceHandle const fn = f->neighbor(i);
        int const in = fn->index_of_neighbor(f);
        for (VertexHandle u : {f->vertex(prev_index(i)), f->vertex(next_index(i))}) {
            if (u->face() == f) u->set_face(fn);
        }
        structure_.unlink(fn, in);
        hole.push_back({fn, in});
        hole_faces_.push_back(f);
        f = next;
    } while (f != start);
    for (FaceHandle g : hole_faces_) structure_.delete_face(g);
}

// The holes still to fill wait on a stack (holes_[0 .. hole_count_)); the
// one on top is worked on in place. The triangle a b w closed on the base
// a -> b cuts an ear off the hole when w is the end of the edge after the
// base or the start of the edge before it; otherwise it splits the hole:
/*
                 w
     . . .     /   \     . . .        the hole runs counter-clockwise:
   remaining  /     \   part          a -> b -> ... -> w -> ... -> a
       .     /       \     .
        .   a ------- b   .          part:      b -> ... -> w, closed by w -> b
                                      remaining: w -> ... -> a, closed by a -> w
*/
// The part is pushed last, so it is filled first.
void DelaunayTriangulation::retriangulate_hole() {
    while (hole_count_ > 0) {
        EdgeRing& hole = holes_[hole_count_ - 1];
        if (hole.size() == 3) {
            Edge const e1 = hole[0], e2 = hole[1], e3 = hole[2];
            structure_.new_face(e1.face, e1.index, e2.face, e2.index, e3.face, e3.index);
            --hole_count_;
            continue;
        }

        // The base: an edge with two finite end points a -> b.
        auto const finite_ends = [this](Edge e) {
            return e.face->vertex(prev_index(e.index)) != infinite_vertex_ &&
                   e.face->vertex(next_index(e.index)) != infinite_vertex_;
        };
        while (!finite_ends(hole.front())) hole.rotate();
        Edge const base = hole.front();
        hole.pop_front();
        Point2 const pa = base.face->vertex(prev_index(base.index))->point;
        Point2 const pb = base.face->vertex(next_index(base.index))->point;

        auto const [w, cut] = apex_of(hole, pa, pb, infinite_vertex_);

        Edge const front = hole.front();
        Edge const back = hole.back();
        if (w == front.face->vertex(next_index(front.index))) {
            FaceHandle const g = structure_.new_face(base.face, base.index, front.face, front.index);
            hole.pop_front();
            hole.push_front({g, 1});
        } else if (w == back.face->vertex(prev_index(back.index))) {
            FaceHandle const g = structure_.new_face(back.face, back.index, base.face, base.index);
            hole.pop_back();
            hole.push_back({g, 1});
        } else {
            FaceHandle const g = structure_.new_face(base.face, base.index, w);
            std::size_t const moved = cut + 1;
            // push_hole may grow holes_, which moves the rings: index, don't keep references.
            std::size_t const rest = hole_count_ - 1;
            EdgeRing& part = push_hole();
            EdgeRing& remaining = holes_[rest];
            for (std::size_t k = 0; k < moved; ++k) part.push_back(remaining[k]);
            remaining.drop_front(moved);
            remaining.push_front({g, 1});
            part.push_front({g, 0});
        }
    }
}

}  // namespace corvane
