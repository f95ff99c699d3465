/*
 * Edits and searches the linked mesh through handles alone, deciding nothing from coordinates. The
 * new_face overloads link a face with those it is glued to but leave the vertices' own face links
 * to the caller. Edits must keep neighbours linked both ways and each vertex linked to a face that
 * holds it. In the plane, edge splitting builds on face splitting, and face lookup on edge lookup.
 */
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

// Glues a triangle with apex v onto edge i of f. The edge's ends are taken in reverse, so g is
// counter-clockwise too; its neighbours 0 and 1 stay null for the caller to link.
FaceHandle TriangulationStructure::new_face(FaceHandle f, int i, VertexHandle v) {
    FaceHandle const g = new_face(f->vertex(prev_index(i)), f->vertex(next_index(i)), v, nullptr, nullptr, f);
    f->set_neighbor(i, g);
    return g;
}

// Fills the corner between two edges that meet: f1's vertex next_index(i1) must be f2's vertex
// prev_index(i2). The side opposite vertex 1 stays unlinked.
FaceHandle TriangulationStructure::new_face(FaceHandle f1, int i1, FaceHandle f2, int i2) {
    FaceHandle const g =
        new_face(f1->vertex(prev_index(i1)), f2->vertex(prev_index(i2)), f2->vertex(next_index(i2)), f2, nullptr, f1);
    f1->set_neighbor(i1, g);
    f2->set_neighbor(i2, g);
    return g;
}

// Closes a triangular gap: the next_index end of each edge must be the prev_index end of the
// following one, f3 leading back to f1.
FaceHandle TriangulationStructure::new_face(FaceHandle f1, int i1, FaceHandle f2, int i2, FaceHandle f3, int i3) {
    FaceHandle const g =
        new_face(f1->vertex(prev_index(i1)), f2->vertex(prev_index(i2)), f3->vertex(prev_index(i3)), f2, f3, f1);
    f1->set_neighbor(i1, g);
    f2->set_neighbor(i2, g);
    f3->set_neighbor(i3, g);
    return g;
}

int TriangulationStructure::opposite_index(FaceHandle f, int i) const {
    // The index opposite the shared end: for i = 0 the neighbour starts at vertex(1), index 0
    // there, giving 1.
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
    // Read before the links change, as f stops being the neighbour of fb and fc below.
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
    // b and c remain in f, so only a's link can go stale.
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
        // vv may have linked to f, which no longer holds it; ff starts at vv.
        vv->set_face(ff);
        return v;
    }
    FaceHandle const n = f->neighbor(i);
    int const ni = mirror_index(f, i);
    VertexHandle const v = split_face(f);
    // The old edge now belongs to f, f1 or f2 depending on i, but n still has it at ni, so the
    // flip starts from n.
    flip(n, ni);
    return v;
}

void TriangulationStructure::remove_on_line(VertexHandle v) {
    assert(dimension_ == 1);
    FaceHandle f = v->face();
    // Steps back to the segment ending at v: (a, v) then absorbs (v, b) and becomes (a, b).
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
            // The indices sum to 3: ia = 0 and j = 2 give 1; on a line, 0 and 1 give 2.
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
    // The edge's other face, on its left. f is overwritten even if the result is false.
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

// source must be another object, since this one is cleared first; tracked is null or a vertex of
// source, otherwise at() throws.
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
    // The copies still hold source handles; these are translated only once every record has its
    // image.
    for (FaceHandle f : source.all_faces()) face_image[f] = new_face_copy(f);

    // A face uses dimension + 1 slots, but at least 1: in dimension -1 the single face still has
    // vertex 0.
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

// Handles stay valid and follow their records into the other object.
void TriangulationStructure::swap(TriangulationStructure& other) noexcept {
    std::swap(dimension_, other.dimension_);
    faces_.swap(other.faces_);
    vertices_.swap(other.vertices_);
    listed_.swap(other.listed_);
    doomed_.swap(other.doomed_);
}

}  // namespace corvane
