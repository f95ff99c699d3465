#include "triangulation/triangulation_structure.h"

#include <cassert>
#include <unordered_map>

namespace corvane {

FaceHandle TriangulationStructure::new_face(VertexHandle a, VertexHandle b, VertexHandle c, FaceHandle fa,
                                            FaceHandle fb, FaceHandle fc) {
    FaceHandle const f = faces_.create();
    f->set_vertices(a, b, c);
    f->set_neighbors(fa, fb, fc);
    return f;
}

FaceHandle TriangulationStructure::new_face_copy(FaceHandle f) {
    return new_face(f->vertex(0), f->vertex(1), f->vertex(2), f->neighbor(0), f->neighbor(1), f->neighbor(2));
}

FaceHandle TriangulationStructure::new_face(FaceHandle f, int i, VertexHandle v) {
    FaceHandle const g = new_face(f->vertex(prev_index(i)), f->vertex(next_index(i)), v, nullptr, nullptr, f);
    f->set_neighbor(i, g);
    return g;
}

FaceHandle TriangulationStructure::new_face(FaceHandle f1, int i1, FaceHandle f2, int i2) {
    FaceHandle const g = new_face(f1->vertex(prev_index(i1)), f2->vertex(prev_index(i2)),
                                  f2->vertex(next_index(i2)), f2, nullptr, f1);
    f1->set_neighbor(i1, g);
    f2->set_neighbor(i2, g);
    return g;
}

FaceHandle TriangulationStructure::new_face(FaceHandle f1, int i1, FaceHandle f2, int i2, FaceHandle f3, int i3) {
    FaceHandle const g = new_face(f1->vertex(prev_index(i1)), f2->vertex(prev_index(i2)),
                                  f3->vertex(prev_index(i3)), f2, f3, f1);
    f1->set_neighbor(i1, g);
    f2->set_neighbor(i2, g);
    f3->set_neighbor(i3, g);
    return g;
}

int TriangulationStructure::opposite_index(FaceHandle f, int i) const {
    if (dimension_ == 1) return 1 - f->neighbor(i)->index_of_vertex(f->vertex(1 - i));
    return mirror_index(f, i);
}

/*
            a                      a
           / \                    /|\
      fc  /   \  fb         f2   / | \   f1
         /  f  \      ->        /  v  \
        /       \              / /   \ \
       b ------- c            b ------- c
                                   f
*/
// f keeps b and c; the new vertex takes f's index 0.
VertexHandle TriangulationStructure::split_face(FaceHandle f) {
    assert(dimension_ == 2);
    VertexHandle const a = f->vertex(0);
    VertexHandle const b = f->vertex(1);
    VertexHandle const c = f->vertex(2);
    FaceHandle const fb = f->neighbor(1);
    FaceHandle const fc = f->neighbor(2);
    int const fb_index = fb != nullptr ? mirror_index(f, 1) : 0;
    int const fc_index = fc != nullptr ? mirror_index(f, 2) : 0;

    VertexHandle const v = new_vertex();
    FaceHandle const f1 = new_face(a, v, c, f, fb, nullptr);
    FaceHandle const f2 = new_face(a, b, v, f, nullptr, fc);
    f1->set_neighbor(2, f2);
    f2->set_neighbor(1, f1);
    if (fb != nullptr) fb->set_neighbor(fb_index, f1);
    if (fc != nullptr) fc->set_neighbor(fc_index, f2);

    f->set_vertex(0, v);
    f->set_neighbor(1, f1);
    f->set_neighbor(2, f2);
    if (a->face() == f) a->set_face(f2);
    v->set_face(f);
    return v;
}

VertexHandle TriangulationStructure::split_edge(FaceHandle f, int i) {
    assert(dimension_ == 2 || (dimension_ == 1 && i == 2));
    if (dimension_ == 1) {
        // The segment (a, vv) becomes (a, v) followed by the new (v, vv).
        FaceHandle const ff = f->neighbor(0);
        VertexHandle const vv = f->vertex(1);
        VertexHandle const v = new_vertex();
        FaceHandle const g = new_face(v, vv, nullptr, ff, f, nullptr);
        f->set_vertex(1, v);
        f->set_neighbor(0, g);
        ff->set_neighbor(1, g);
        v->set_face(g);
        vv->set_face(ff);
        return v;
    }
    FaceHandle const n = f->neighbor(i);
    int const ni = mirror_index(f, i);
    VertexHandle const v = split_face(f);
    flip(n, ni);
    return v;
}

// The old structure is coned twice: once from the new vertex v, and once
// from w on the far side (the copies). Copies that hold w twice are flat and
// are cut out, their two neighbours joined.
VertexHandle TriangulationStructure::raise_dimension(VertexHandle w, bool orient) {
    int const old_dimension = dimension_;
    ++dimension_;
    VertexHandle const v = new_vertex();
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

    // A flat face holds w twice, so the vertex-based opposite_index would be
    // ambiguous; each of its two neighbours links back to it exactly once.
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

    v->set_face(listed_[0]);
    return v;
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

void TriangulationStructure::remove_on_line(VertexHandle v) {
    assert(dimension_ == 1);
    FaceHandle f = v->face();
    if (f->vertex(0) == v) f = f->neighbor(1);
    FaceHandle const g = f->neighbor(0);
    f->set_vertex(1, g->vertex(1));
    f->set_neighbor(0, g->neighbor(0));
    g->neighbor(0)->set_neighbor(1, f);
    g->vertex(1)->set_face(f);
    delete_face(g);
    delete_vertex(v);
}

// Turns clockwise around va; the face found lies to the right of va -> vb.
bool TriangulationStructure::find_edge(VertexHandle va, VertexHandle vb, FaceHandle& f, int& i) const {
    if (dimension_ < 1) return false;
    FaceHandle const first = va->face();
    if (first == nullptr) return false;
    FaceHandle c = first;
    do {
        int const ia = c->index_of_vertex(va);
        int const j = dimension_ == 2 ? prev_index(ia) : 1 - ia;
        if (c->vertex(j) == vb) {
            f = c;
            i = 3 - ia - j;
            return true;
        }
        c = c->neighbor(j);
    } while (c != first);
    return false;
}

bool TriangulationStructure::find_face(VertexHandle a, VertexHandle b, VertexHandle c, FaceHandle& f) const {
    if (dimension_ != 2) return false;
    int i = 0;
    if (!find_edge(a, b, f, i)) return false;
    if (f->vertex(i) == c) return true;
    FaceHandle const g = f->neighbor(i);
    f = g;
    int const k = 3 - g->index_of_vertex(a) - g->index_of_vertex(b);
    return g->vertex(k) == c;
}

void TriangulationStructure::clear() {
    faces_.clear();
    vertices_.clear();
    dimension_ = -2;
}

VertexHandle TriangulationStructure::copy_from(TriangulationStructure const& source, VertexHandle tracked) {
    clear();
    std::unordered_map<VertexHandle, VertexHandle> vertex_image;
    std::unordered_map<FaceHandle, FaceHandle> face_image;
    vertex_image.reserve(source.number_of_vertices() + 1);
    face_image.reserve(source.number_of_faces() + 1);
    vertex_image[nullptr] = nullptr;
    face_image[nullptr] = nullptr;

    for (VertexHandle v : source.all_vertices()) {
        VertexHandle const copy = new_vertex();
        copy->point = v->point;
        copy->set_face(v->face());
        vertex_image[v] = copy;
    }
    for (FaceHandle f : source.all_faces()) face_image[f] = new_face_copy(f);

    int const links = source.dimension_ + 1 > 1 ? source.dimension_ + 1 : 1;
    for (VertexHandle v : all_vertices()) v->set_face(face_image.at(v->face()));
    for (FaceHandle f : all_faces()) {
        for (int k = 0; k < links; ++k) {
            f->set_vertex(k, vertex_image.at(f->vertex(k)));
            f->set_neighbor(k, face_image.at(f->neighbor(k)));
        }
    }
    dimension_ = source.dimension_;
    return vertex_image.at(tracked);
}

void TriangulationStructure::swap(TriangulationStructure& other) noexcept {
    std::swap(dimension_, other.dimension_);
    faces_.swap(other.faces_);
    vertices_.swap(other.vertices_);
    listed_.swap(other.listed_);
    doomed_.swap(other.doomed_);
}

} // namespace corvane
