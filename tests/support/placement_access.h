/*
 * Hands tests the internals of a StreamlinePlacement and lets them run its steps singly. The
 * queue, right window and triangulation come back as references, so edits reach the live
 * placement, while the biggest cavity is a copy.
 */
#pragma once

#include <deque>
#include <vector>

#include "placement/streamline_placement.h"

namespace corvane {

// White-box access to the engine's queue, windows and passes.
struct PlacementTestAccess {
    static std::vector<Cavity>& queue(StreamlinePlacement& p) { return p.cavity_queue_; }
    static CavityWindow& right_window(StreamlinePlacement& p) { return p.right_window_; }
    static void feed(StreamlinePlacement& p, CavityWindow& w, Cavity const& e) { p.feed(w, e); }
    static void push(StreamlinePlacement& p, Cavity const& e) { p.push_cavity(e); }
    static bool pop(StreamlinePlacement& p) { return p.pop_next_seed(); }
    static Cavity biggest(StreamlinePlacement const& p) { return p.biggest_cavity_; }
    static DelaunayTriangulation& triangulation(StreamlinePlacement& p) { return p.triangulation_; }
    static void grow(StreamlinePlacement& p, RegularGridField const& field, StreamlineIntegrator const& integrator,
                     Point2 seed, std::deque<Point2>& points, std::deque<VertexHandle>& vertices, int sampling_step) {
        // The seed goes to the forward pass alone. The backward pass then gets the same two
        // deques, already filled, so the order matters.
        p.grow_forward(field, integrator, points, seed, vertices, sampling_step);
        p.grow_backward(field, integrator, points, vertices, sampling_step);
    }
};

}  // namespace corvane
