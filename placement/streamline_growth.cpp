// Growing one streamline: a forward pass along the field and a backward pass
// against it, from the same seed; only one of them when the placement grows
// its lines one way. The pass itself is placement/growth_pass.h.

#include <cmath>
#include <deque>

#include "geometry/predicates.h"
#include "placement/even_mode.h"
#include "placement/growth_pass.h"

namespace corvane {

// The smallest circle diameter around v, capped at x_max_. The square root
// is taken once, of the smallest squared radius, rather than once per face:
// a correctly rounded square root never reverses an order (a <= b gives
// sqrt(a) <= sqrt(b)) and doubling is exact, so twice the root of the
// smallest is the smallest of the doubled roots, bit for bit. A radius that
// is not a number is passed over by the comparison, as before.
double StreamlinePlacement::vertex_clearance(VertexHandle v) const {
    FaceCirculator c = triangulation_.faces_around(v);
    if (c.empty()) return x_max_;
    double smallest = HUGE_VAL;
    FaceCirculator const start = c;
    do {
        FaceHandle const f = *c;
        double const squared = circumradius_squared(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point);
        if (squared < smallest) smallest = squared;
        ++c;
    } while (!(c == start));
    double const diameter = 2.0 * std::sqrt(smallest);
    return diameter < x_max_ ? diameter : x_max_;
}

void StreamlinePlacement::grow_forward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                       std::deque<Point2>& streamline_points, Point2 seed,
                                       std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    // Located from the face of the cavity it came from, not from the hull: a
    // walk from the hull crosses the whole triangulation, and with hundreds of
    // thousands of short streamlines (the smallest separating distance) those
    // walks took nearly all of the time. The seed is the circumcentre of that
    // face, so the walk ends within a few faces; only for a seed exactly on an
    // edge may it answer the other face of that edge, which is as valid. The
    // face is only taken right after the pop that found it alive.
    bool const popped_seed = seed.x == seed_.x && seed.y == seed_.y;
    std::size_t const vertices_before = triangulation_.number_of_vertices();
    VertexHandle const v = triangulation_.insert(seed, popped_seed ? seed_face_ : nullptr);
    seed_face_ = nullptr;
    if (mode_ == PlacementMode::even && triangulation_.number_of_vertices() != vertices_before)
        even_->created_vertices.push_back(v);
    int const budget = growth::pending_budget_for(vertex_clearance(v), min_cavity_radius_, sampling_step);
    streamline_vertices.push_front(v);
    streamline_points.push_front(seed);
    sample_count_ = 1;
    if (direction_ == IntegrationDirection::backward) return;
    if (mode_ == PlacementMode::even)
        Pass<true, true>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, budget}.run();
    else
        Pass<true, false>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, budget}
            .run();
}

void StreamlinePlacement::grow_backward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                        std::deque<Point2>& streamline_points,
                                        std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    if (direction_ == IntegrationDirection::forward) return;
    // The seed is inserted again: the triangulation answers its existing
    // vertex, which so stands twice in a row in the list.
    VertexHandle const v = triangulation_.insert(streamline_points.back(), streamline_vertices.back()->face());
    streamline_vertices.push_back(v);
    ++sample_count_;
    if (mode_ == PlacementMode::even)
        Pass<false, true>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, 0}.run();
    else Pass<false, false>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, 0}.run();
}

}  // namespace corvane
