// Raising and lowering the dimension of the structure: the steps between an
// empty triangulation, a single point, points on a line and a plane.

#include "triangulation/triangulation_structure.h"

namespace corvane {

// A new vertex v off the span of everything so far: the old structure is
// coned twice, once from v and once from w on the far side, and the copies
// that hold w twice, being flat, are cut out. From a line (dimension 1) to
// the plane, with w the infinite vertex:
/*
                  v
               /  |  \             step 1, cone_twice: every old face f (here a
             /    |    \           segment) gains v as its vertex d, and a copy
    ∞ ---- a ---- b ---- c ---- ∞  of it gains w; f and its copy are each
             \    |    /           other's neighbour d, across the old face.
               \  |  /
                  w = ∞            step 2, cut_out_flat_faces: the copies of
                                   the two segments that already held ∞ hold
                                   it twice; each is deleted and its two
                                   neighbours are joined.
*/
// (The line is a cycle: both of its ends are the one infinite vertex.) From
// points to a line (dimension 0 to 1) it is the same with the points as faces
// and the segments to v and to w as their cones.
VertexHandle TriangulationStructure::raise_dimension(VertexHandle w, bool orient) {
    int const old_dimension = dimension_;
    ++dimension_;
    VertexHandle const v = new_vertex();
    // The first vertex (the infinite one) with a face of its own; then the
    // second, whose face and the first's are each other's neighbour.
    if (old_dimension == -2) {
        v->set_face(new_face(v, nullptr, nullptr, nullptr, nullptr, nullptr));
        return v;
    }
    if (old_dimension == -1) {
        FaceHandle const existing = *faces_.begin();
        FaceHandle const g = new_face(v, nullptr, nullptr, existing, nullptr, nullptr);
        existing->set_neighbor(0, g);
        v->set_face(g);
        return v;
    }
    cone_twice(v, w, orient);
    cut_out_flat_faces(w);
    v->set_face(listed_[0]);
    return v;
}

// Step 1, for the new dimension d: leaves the old faces, now the cones from
// v, in listed_ and the flat copies in doomed_. `orient` tells on which side
// of the old faces v lies (true: on their left) and so which faces are turned
// over, that all of them come out with the same orientation.
void TriangulationStructure::cone_twice(VertexHandle v, VertexHandle w, bool orient) {
    int const d = dimension_;
    listed_.clear();
    for (FaceHandle f : all_faces()) listed_.push_back(f);

    doomed_.clear();
    for (FaceHandle f : listed_) {
        FaceHandle const g = new_face_copy(f);
        bool const flat = f->has_vertex(w);
        f->set_vertex(d, v);
        f->set_neighbor(d, g);
        g->set_vertex(d, w);
        g->set_neighbor(d, f);
        if (flat) doomed_.push_back(g);
    }
    // A copy's neighbours are the copies of its original's neighbours.
    for (FaceHandle f : listed_) {
        FaceHandle const g = f->neighbor(d);
        for (int j = 0; j < d; ++j) g->set_neighbor(j, f->neighbor(j)->neighbor(d));
    }

    if (d == 1) {
        if (orient) {
            listed_[0]->reorient();
            listed_[1]->neighbor(1)->reorient();
        } else {
            listed_[0]->neighbor(1)->reorient();
            listed_[1]->reorient();
        }
    } else {
        for (FaceHandle f : listed_) (orient ? f->neighbor(2) : f)->reorient();
    }
}

// Step 2. A flat face holds w twice, so the vertex-based opposite_index would
// be ambiguous; each of its two neighbours links back to it exactly once.
void TriangulationStructure::cut_out_flat_faces(VertexHandle w) {
    int const d = dimension_;
    for (FaceHandle g : doomed_) {
        int const j = g->vertex(0) == w ? 0 : 1;
        FaceHandle const f1 = g->neighbor(d);
        FaceHandle const f2 = g->neighbor(j);
        int const i1 = f1->index_of_neighbor(g);
        int const i2 = f2->index_of_neighbor(g);
        f1->set_neighbor(i1, f2);
        f2->set_neighbor(i2, f1);
        delete_face(g);
    }
}

// Rotates f so that its vertex j comes to index 2.
void TriangulationStructure::rotate_vertex_to_last(FaceHandle f, int j) {
    if (j == 2) return;
    int const order[2][3] = {{1, 2, 0}, {2, 0, 1}};
    int const* const o = order[j];
    VertexHandle const v0 = f->vertex(o[0]), v1 = f->vertex(o[1]), v2 = f->vertex(o[2]);
    FaceHandle const n0 = f->neighbor(o[0]), n1 = f->neighbor(o[1]), n2 = f->neighbor(o[2]);
    f->set_vertices(v0, v1, v2);
    f->set_neighbors(n0, n1, n2);
}

void TriangulationStructure::lower_dimension(VertexHandle v) {
    if (dimension_ == -1) {
        delete_face(v->face());
    } else if (dimension_ == 0) {
        v->face()->neighbor(0)->set_neighbor(0, nullptr);
        delete_face(v->face());
    } else {
        doomed_.clear();
        for (FaceHandle f : all_faces()) {
            if (!f->has_vertex(v)) {
                doomed_.push_back(f);
                continue;
            }
            int const j = f->index_of_vertex(v);
            if (dimension_ == 1) {
                if (j == 0) f->reorient();
                f->set_vertex(1, nullptr);
                f->set_neighbor(1, nullptr);
            } else {
                rotate_vertex_to_last(f, j);
                f->set_vertex(2, nullptr);
                f->set_neighbor(2, nullptr);
            }
            f->vertex(0)->set_face(f);
        }
        for (FaceHandle f : doomed_) delete_face(f);
    }
    delete_vertex(v);
    --dimension_;
}

}  // namespace corvane
