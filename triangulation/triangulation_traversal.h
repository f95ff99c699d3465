#pragma once

#include <functional>

#include "triangulation/record_pool.h"
#include "triangulation/triangulation_records.h"

// Circulators and ranges over the records of a triangulation. They hold
// handles only: any update of the triangulation invalidates them.

namespace corvane {

// The faces around a vertex of a two-dimensional triangulation, infinite ones
// included. Circulating ends when the start face comes back:
//
//   auto c = t.faces_around(v);
//   if (!c.empty()) { auto s = c; do { use(*c); ++c; } while (!(c == s)); }
class FaceCirculator {
public:
    FaceCirculator() = default;
    // Empty when start is null or not a triangle (dimension below 2).
    FaceCirculator(VertexHandle v, FaceHandle start)
        : vertex_(v), face_(start != nullptr && start->vertex(2) != nullptr ? start : nullptr) {}

    bool empty() const { return face_ == nullptr; }
    FaceHandle operator*() const { return face_; }

    // The next face counter-clockwise around the vertex.
    FaceCirculator& operator++() {
        face_ = face_->neighbor(next_index(face_->index_of_vertex(vertex_)));
        return *this;
    }
    // The next face clockwise.
    FaceCirculator& operator--() {
        face_ = face_->neighbor(prev_index(face_->index_of_vertex(vertex_)));
        return *this;
    }

    bool operator==(FaceCirculator const& other) const { return face_ == other.face_; }

private:
    VertexHandle vertex_ = nullptr;
    FaceHandle face_ = nullptr;
};

// The records of a pool in pool order, keeping those `keep` accepts.
template <class Record, class Keep>
class RecordRange {
public:
    using PoolIterator = typename RecordPool<Record>::iterator;

    class iterator {
    public:
        iterator(PoolIterator at, PoolIterator end, Keep keep) : at_(at), end_(end), keep_(keep) { skip(); }
        Record* operator*() const { return *at_; }
        iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(iterator const& other) const { return at_ == other.at_; }

    private:
        void skip() {
            while (at_ != end_ && !keep_(*at_)) ++at_;
        }
        PoolIterator at_;
        PoolIterator end_;
        Keep keep_;
    };

    RecordRange(PoolIterator begin, PoolIterator end, Keep keep) : begin_(begin), end_(end), keep_(keep) {}

    iterator begin() const { return iterator(begin_, end_, keep_); }
    iterator end() const { return iterator(end_, end_, keep_); }
    bool empty() const { return begin() == end(); }

private:
    PoolIterator begin_;
    PoolIterator end_;
    Keep keep_;
};

struct KeepEvery {
    template <class Record>
    bool operator()(Record const*) const {
        return true;
    }
};

struct KeepFiniteFace {
    VertexHandle infinite = nullptr;
    bool operator()(TriangulationFace const* f) const { return !f->has_vertex(infinite); }
};

struct KeepFiniteVertex {
    VertexHandle infinite = nullptr;
    bool operator()(TriangulationVertex const* v) const { return v != infinite; }
};

using FaceRange = RecordRange<TriangulationFace, KeepEvery>;
using VertexRange = RecordRange<TriangulationVertex, KeepEvery>;
using FiniteFaceRange = RecordRange<TriangulationFace, KeepFiniteFace>;
using FiniteVertexRange = RecordRange<TriangulationVertex, KeepFiniteVertex>;

// Every edge once, under its canonical name: in dimension 1 the segment
// (f, 2); in dimension 2 the name (f, i) whose face comes before f's
// neighbour i in address order. With `infinite` set, edges that end at that
// vertex are skipped.
class EdgeRange {
public:
    using PoolIterator = RecordPool<TriangulationFace>::iterator;

    class iterator {
    public:
        iterator(PoolIterator at, PoolIterator end, int dimension, VertexHandle infinite)
            : at_(at), end_(end), dimension_(dimension), infinite_(infinite), index_(dimension == 1 ? 2 : 0) {
            skip();
        }
        Edge operator*() const { return {*at_, index_}; }
        iterator& operator++() {
            advance();
            skip();
            return *this;
        }
        bool operator==(iterator const& other) const { return at_ == other.at_ && index_ == other.index_; }

    private:
        void advance() {
            if (dimension_ == 2 && index_ < 2) {
                ++index_;
                return;
            }
            ++at_;
            index_ = dimension_ == 1 ? 2 : 0;
        }
        bool reported(FaceHandle f, int i) const {
            if (dimension_ == 2 && !std::less<FaceHandle>{}(f, f->neighbor(i))) return false;
            if (infinite_ == nullptr) return true;
            return f->vertex(next_index(i)) != infinite_ && f->vertex(prev_index(i)) != infinite_;
        }
        void skip() {
            while (at_ != end_ && !reported(*at_, index_)) advance();
            if (at_ == end_) index_ = dimension_ == 1 ? 2 : 0;
        }

        PoolIterator at_;
        PoolIterator end_;
        int dimension_;
        VertexHandle infinite_;
        int index_;
    };

    // An empty range unless the dimension is 1 or 2.
    EdgeRange(PoolIterator begin, PoolIterator end, int dimension, VertexHandle infinite)
        : begin_(dimension >= 1 ? begin : end), end_(end), dimension_(dimension), infinite_(infinite) {}

    iterator begin() const { return iterator(begin_, end_, dimension_, infinite_); }
    iterator end() const { return iterator(end_, end_, dimension_, infinite_); }
    bool empty() const { return begin() == end(); }

private:
    PoolIterator begin_;
    PoolIterator end_;
    int dimension_;
    VertexHandle infinite_;
};

}  // namespace corvane
