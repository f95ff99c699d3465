#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

#include "triangulation/record_pool.h"
#include "triangulation/triangulation_records.h"
#include "triangulation/triangulation_traversal.h"

// The combinatorial layer of the triangulation: the record pools, the
// dimension, the topological operations that insertion and removal are built
// from, and the traversals. It takes no geometric decision; the infinite
// vertex is a vertex like any other here.
//
// Dimension and records (n finite vertices):
//   -2  nothing (only before the infinite vertex is made)
//   -1  the infinite vertex and one face (inf, -, -)
//    0  n = 1: faces (v, -, -) and (inf, -, -), each the other's neighbour 0
//    1  n >= 2 collinear: n + 1 segments forming one cycle through inf
//    2  2n - 2 triangles, one infinite face per convex-hull edge

namespace corvane {

class TriangulationStructure {
public:
    TriangulationStructure() = default;
    TriangulationStructure(TriangulationStructure const&) = delete;
    TriangulationStructure& operator=(TriangulationStructure const&) = delete;
    ~TriangulationStructure() = default;

    int dimension() const { return dimension_; }
    // Live records; the vertex count includes the infinite vertex.
    std::size_t number_of_vertices() const { return vertices_.size(); }
    std::size_t number_of_faces() const { return faces_.size(); }

    RecordPool<TriangulationFace> const& face_pool() const { return faces_; }
    RecordPool<TriangulationVertex> const& vertex_pool() const { return vertices_; }

    // Record operations.
    VertexHandle new_vertex() { return vertices_.create(); }
    FaceHandle new_face(VertexHandle a, VertexHandle b, VertexHandle c, FaceHandle fa, FaceHandle fb, FaceHandle fc);
    FaceHandle new_face_copy(FaceHandle f);
    // (f.vertex[prev(i)], f.vertex[next(i)], v) with neighbours (-, -, f); f's neighbour i becomes it.
    FaceHandle new_face(FaceHandle f, int i, VertexHandle v);
    // (f1.vertex[prev(i1)], f2.vertex[prev(i2)], f2.vertex[next(i2)]) with neighbours (f2, -, f1).
    FaceHandle new_face(FaceHandle f1, int i1, FaceHandle f2, int i2);
    // (f1.vertex[prev(i1)], f2.vertex[prev(i2)], f3.vertex[prev(i3)]) with neighbours (f2, f3, f1).
    FaceHandle new_face(FaceHandle f1, int i1, FaceHandle f2, int i2, FaceHandle f3, int i3);
    void delete_face(FaceHandle f) { faces_.destroy(f); }
    // Cuts f's link to its neighbour i, leaving f on the boundary of a hole.
    static void unlink(FaceHandle f, int i) { f->set_neighbor(i, nullptr); }
    void delete_vertex(VertexHandle v) { vertices_.destroy(v); }

    // The index, in g = f.neighbor(i), of the vertex of g that is not on the
    // shared edge (dimension 1: of the end of g that is not f's).
    int opposite_index(FaceHandle f, int i) const;

    // Topological operations; the created vertices have point (0, 0).
    // flip answers the index that f's vertex i takes in n, the face that was
    // f.neighbor(i).
    int flip(FaceHandle f, int i);
    VertexHandle split_face(FaceHandle f);
    VertexHandle split_edge(FaceHandle f, int i);
    VertexHandle raise_dimension(VertexHandle w, bool orient);
    void lower_dimension(VertexHandle v);
    void remove_on_line(VertexHandle v);

    // Queries and traversals.
    bool find_edge(VertexHandle va, VertexHandle vb, FaceHandle& f, int& i) const;
    bool find_face(VertexHandle a, VertexHandle b, VertexHandle c, FaceHandle& f) const;
    FaceCirculator faces_around(VertexHandle v) const { return FaceCirculator(v, v->face()); }
    FaceCirculator faces_around(VertexHandle v, FaceHandle start) const { return FaceCirculator(v, start); }
    FaceRange all_faces() const { return FaceRange(faces_.begin(), faces_.end(), KeepEvery{}); }
    VertexRange all_vertices() const { return VertexRange(vertices_.begin(), vertices_.end(), KeepEvery{}); }
    // Every edge once; with `skip_at` set, edges that end at it are left out.
    EdgeRange edges(VertexHandle skip_at = nullptr) const {
        return EdgeRange(faces_.begin(), faces_.end(), dimension_, skip_at);
    }

    // Back to dimension -2 with empty pools whose next blocks hold 14 records.
    void clear();
    // Replaces this structure by a deep copy of `source` in the same pool
    // order (without its free slots); answers the image of `tracked`.
    VertexHandle copy_from(TriangulationStructure const& source, VertexHandle tracked);
    void swap(TriangulationStructure& other) noexcept;

private:
    // opposite_index for dimension 2 with consistently oriented faces.
    static int mirror_index(FaceHandle f, int i);
    static void rotate_vertex_to_last(FaceHandle f, int j);
    // The two steps of raise_dimension (triangulation/dimension_change.cpp).
    void cone_twice(VertexHandle v, VertexHandle w, bool orient);
    void cut_out_flat_faces(VertexHandle w);

    int dimension_ = -2;
    RecordPool<TriangulationFace> faces_;
    RecordPool<TriangulationVertex> vertices_;
    // Face lists of raise_dimension and lower_dimension, kept for reuse.
    std::vector<FaceHandle> listed_;
    std::vector<FaceHandle> doomed_;
};

// Defined here so that Delaunay repair, which flips in its innermost loop,
// inlines them.

// g = f.neighbor(i) runs through the shared edge the other way round, so f's
// vertex next_index(i) is g's vertex prev_index of the answer.
inline int TriangulationStructure::mirror_index(FaceHandle f, int i) {
    return f->neighbor(i)->index_after_vertex(f->vertex(next_index(i)));
}

/*
              v_cw                             v_cw
             /  |  \                           /    \
        tr  /   |   \                    tr   /  n   \
           /    |    \                       /        \
     f.v[i]  f  |  n  n.v[ni]    ->    f.v[i] -------- n.v[ni]
           \    |    /                       \        /
            \   |   /  bl                     \  f   /  bl
             \  |  /                           \    /
              v_ccw                            v_ccw
*/
// f keeps f.v[i] (at index i) and v_ccw, n keeps n.v[ni] and v_cw; the new
// diagonal is f's edge at next_index(i). tr moves from f to n, bl from n to f.
//
// Delaunay repair spends most of its instructions here, and most of the
// flip's went into index arithmetic, so every index is derived from the
// fewest comparisons. n runs the shared edge the other way round: v_ccw is
// n's vertex prev_index(ni) and v_cw its vertex next_index(ni), so the two
// comparisons that place v_ccw in n give all three of n's indices at once;
// bl and tr are placed by the vertex they share with f and n (v_ccw and
// v_cw). These are the indices mirror_index gives, and the records change
// in the same order as always.
[[gnu::always_inline]] inline int TriangulationStructure::flip(FaceHandle f, int i) {
    assert(dimension_ == 2);
    int const i_next = next_index(i), i_prev = prev_index(i);
    FaceHandle const n = f->neighbor(i);
    VertexHandle const v_cw = f->vertex(i_prev);
    VertexHandle const v_ccw = f->vertex(i_next);
    // v_ccw at n's index 0, at 1, or else at 2.
    int const ccw_at_0 = int(n->vertex(0) == v_ccw), ccw_at_1 = int(n->vertex(1) == v_ccw);
    int const ni = ccw_at_0 + 2 * ccw_at_1;
    int const ni_next = 1 + ccw_at_0 - ccw_at_1;
    int const ni_prev = 2 - 2 * ccw_at_0 - ccw_at_1;
    assert(ni == mirror_index(f, i) && ni_next == next_index(ni) && ni_prev == prev_index(ni));
    assert(n->neighbor(ni) == f);

    FaceHandle const tr = f->neighbor(i_next);
    int const tri = tr->index_after_vertex(v_cw);
    FaceHandle const bl = n->neighbor(ni_next);
    int const bli = bl->index_after_vertex(v_ccw);
    assert(tri == mirror_index(f, i_next) && bli == mirror_index(n, ni_next));

    f->set_vertex(i_prev, n->vertex(ni));
    n->set_vertex(ni_prev, f->vertex(i));

    f->set_neighbor(i, bl);
    bl->set_neighbor(bli, f);
    f->set_neighbor(i_next, n);
    n->set_neighbor(ni_next, f);
    n->set_neighbor(ni, tr);
    tr->set_neighbor(tri, n);

    if (v_cw->face() == f) v_cw->set_face(n);
    if (v_ccw->face() == n) v_ccw->set_face(f);
    return ni_prev;
}

}  // namespace corvane
