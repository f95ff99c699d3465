#pragma once

#include <cstdint>

#include "geometry/point.h"
#include "triangulation/record_pool.h"

// Vertex and face records of the triangulation, and the handles to them.
//
// Conventions, stated once:
// - A face's vertices 0, 1, 2 run counter-clockwise (finite faces of a
//   two-dimensional triangulation); neighbor(i) is the face across the edge
//   opposite vertex(i), the edge from vertex(next_index(i)) to
//   vertex(prev_index(i)).
// - In dimension 1 a face is a segment (vertex(0), vertex(1)); neighbor(0)
//   starts at its vertex(1), neighbor(1) ends at its vertex(0).
// - Handles are plain pointers into the record pools; null means none. A
//   deleted record's slot is reused by the next record of the same kind.

namespace corvane {

struct TriangulationVertex;
struct TriangulationFace;
class TriangulationStructure;

using VertexHandle = TriangulationVertex*;
using FaceHandle = TriangulationFace*;

// Both are computed from a constant bit pattern rather than looked up in a
// table: walks and flips chain them between dependent loads, and a table
// lookup would be one more load on that chain.
// (i + 1) mod 3: the next vertex counter-clockwise.
inline int next_index(int i) { return (0b001001 >> (2 * i)) & 3; }
// (i + 2) mod 3: the next vertex clockwise.
inline int prev_index(int i) { return (0b010010 >> (2 * i)) & 3; }

struct TriangulationVertex {
    Point2 point;

    // One face incident to the vertex (null only while the vertex is built).
    // A live record's slot state is 0, so its link word is the plain pointer.
    FaceHandle face() const { return reinterpret_cast<FaceHandle>(face_word_); }
    void set_face(FaceHandle f) { face_word_ = reinterpret_cast<std::uintptr_t>(f); }

private:
    template <class>
    friend class RecordPool;
    std::uintptr_t& pool_link_word() { return face_word_; }
    std::uintptr_t pool_link_word() const { return face_word_; }

    // The face pointer; its two low bits carry the pool's slot state.
    std::uintptr_t face_word_ = 0;
};

struct TriangulationFace {
    VertexHandle vertex(int i) const { return vertices_[i]; }
    // The word of neighbor 0 carries the pool's slot state in its two low
    // bits, which are 0 for a live face: its words are the plain pointers.
    FaceHandle neighbor(int i) const { return reinterpret_cast<FaceHandle>(neighbors_[i]); }

    bool has_vertex(VertexHandle v) const { return vertices_[0] == v || vertices_[1] == v || vertices_[2] == v; }
    // 0 or 1 when v is that vertex, otherwise 2 (also for a v not in the face).
    int index_of_vertex(VertexHandle v) const {
        if (vertices_[0] == v) return 0;
        if (vertices_[1] == v) return 1;
        return 2;
    }
    // The same lookup for neighbours.
    int index_of_neighbor(FaceHandle f) const {
        if (neighbor(0) == f) return 0;
        if (neighbor(1) == f) return 1;
        return 2;
    }
    // The same values, computed without a branch. Walking around a vertex
    // does better with the branches (a predicted one lets the processor run
    // ahead along the ring); Delaunay repair's flips and the walk's steps do
    // better without them, since which index it is there cannot be predicted.
    int index_of_vertex_unbranched(VertexHandle v) const { return int(vertices_[0] != v) << int(vertices_[1] != v); }
    int index_of_neighbor_unbranched(FaceHandle f) const { return int(neighbor(0) != f) << int(neighbor(1) != f); }
    // next_index(index_of_vertex_unbranched(v)), straight from the two
    // comparisons (v at 0 gives 1, at 1 gives 2, elsewhere 0) rather than
    // through the index and a shift: the flip asks for it three times.
    int index_after_vertex(VertexHandle v) const { return int(vertices_[0] == v) + 2 * int(vertices_[1] == v); }
    bool has_neighbor(FaceHandle f) const { return neighbor(0) == f || neighbor(1) == f || neighbor(2) == f; }

private:
    // Only the structure changes links, so that its invariants hold.
    friend class TriangulationStructure;
    template <class>
    friend class RecordPool;
    std::uintptr_t& pool_link_word() { return neighbors_[0]; }
    std::uintptr_t pool_link_word() const { return neighbors_[0]; }

    void set_vertex(int i, VertexHandle v) { vertices_[i] = v; }
    void set_neighbor(int i, FaceHandle f) { neighbors_[i] = reinterpret_cast<std::uintptr_t>(f); }
    void set_vertices(VertexHandle a, VertexHandle b, VertexHandle c) {
        vertices_[0] = a;
        vertices_[1] = b;
        vertices_[2] = c;
    }
    void set_neighbors(FaceHandle fa, FaceHandle fb, FaceHandle fc) {
        set_neighbor(0, fa);
        set_neighbor(1, fb);
        set_neighbor(2, fc);
    }
    // Exchanges vertex 0 with vertex 1 and neighbour 0 with neighbour 1.
    void reorient() {
        VertexHandle const v = vertices_[0];
        vertices_[0] = vertices_[1];
        vertices_[1] = v;
        std::uintptr_t const n = neighbors_[0];
        neighbors_[0] = neighbors_[1];
        neighbors_[1] = n;
    }

    VertexHandle vertices_[3] = {};
    std::uintptr_t neighbors_[3] = {};
};

// The edge of `face` opposite its vertex `index`; its end points are
// face->vertex(next_index(index)) and face->vertex(prev_index(index)).
struct Edge {
    FaceHandle face = nullptr;
    int index = 0;
};

}  // namespace corvane
