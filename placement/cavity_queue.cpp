// The cavity queue: the empty circles along each placed streamline, offered
// by size, and the choice of the next seed among them.
//
// Entries are never removed when their triangle disappears; they are tested
// (find_face) when they reach the top. Only circles with a radius of at least
// min_cavity_radius and a centre in the domain are queued, so the pop that
// empties the queue marks the saturation of the domain.

#include <algorithm>
#include <cmath>

#include "geometry/predicates.h"
#include "placement/even_mode.h"

namespace corvane {

namespace {

double distance(Point2 a, Point2 b) { return std::sqrt(squared_length(a - b)); }

Cavity cavity_of(FaceHandle f, Point2 centre, double radius) {
    return {f->vertex(0), f->vertex(1), f->vertex(2), centre, radius};
}

// cavity_less as a function object: the heap algorithms, given the function
// itself, call it through a pointer at every comparison of a sift; a lambda
// is a type of its own that they inline. The comparisons are the same, so
// the heap's order, ties included, is too.
constexpr auto larger_on_top = [](Cavity const& a, Cavity const& b) { return cavity_less(a, b); };

Point2 circumcentre_of(FaceHandle f) {
    return circumcentre(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point);
}

}  // namespace

void StreamlinePlacement::record_streamline(RegularGridField const& field, std::deque<Point2> const& streamline_points,
                                            std::deque<VertexHandle> const& streamline_vertices) {
    // Even mode: a stub dropped whole with no seed left to take its place
    // (see EvenMode::grow_streamline).
    if (streamline_points.empty()) return;
    // A seed in a masked node's cell grows no streamline (its first step has no
    // direction) and none is kept; its vertex still fills the cavity it came
    // from, so the queue moves on and the placement ends.
    if (!field.is_in_masked_cell(seed_)) {
        streamlines_.emplace_back(streamline_points.begin(), streamline_points.end());
        seed_origins_.push_back(seed_origin_);
        if (mode_ == PlacementMode::even) even_->queue_side_seeds(field, streamline_vertices);
    }
    right_window_.count = 0;
    left_window_.count = 0;
    std::size_t const n = streamline_vertices.size();
    VertexHandle previous = nullptr;
    for (std::size_t i = 1; i <= n; ++i) {
        VertexHandle const v = streamline_vertices[i - 1];
        queue_cavities_at(field, v, i, previous, n);
        previous = v;
    }
}

void StreamlinePlacement::queue_cavities_at(RegularGridField const& field, VertexHandle v, std::size_t i,
                                            VertexHandle previous, std::size_t n) {
    if (i < n) {
        FaceHandle f = nullptr;
        int j = 0;
        // The first vertex has no previous one, and the seed's two copies are
        // not an edge: neither yields a cavity.
        if (previous && triangulation_.find_edge(v, previous, f, j)) {
            Point2 const right_centre = circumcentre_of(f);
            double const right_radius = distance(v->point, right_centre);
            if (field.is_in_domain(right_centre) && right_radius >= min_cavity_radius_)
                feed(right_window_, cavity_of(f, right_centre, right_radius));

            FaceHandle const g = f->neighbor(j);
            Point2 const left_centre = circumcentre_of(g);
            double const left_radius = distance(g->vertex(0)->point, left_centre);
            if (field.is_in_domain(left_centre) && left_radius >= min_cavity_radius_)
                feed(left_window_, cavity_of(g, left_centre, left_radius));
        }
        // Made after every vertex but the last: while the sum stays at n - 2
        // the two maxima are pushed again at each further vertex.
        if (n > 2 && static_cast<std::size_t>(right_window_.count + left_window_.count) == n - 2) {
            push_cavity(left_window_.maximum);
            push_cavity(right_window_.maximum);
        }
        return;
    }

    // The last vertex, at the backward end: every circle around it, directly.
    FaceCirculator c = triangulation_.faces_around(v);
    if (c.empty()) return;
    FaceCirculator const start = c;
    do {
        FaceHandle const f = *c;
        Point2 const centre = circumcentre_of(f);
        if (field.is_in_domain(centre)) {
            double const radius = distance(f->vertex(0)->point, centre);
            if (radius >= min_cavity_radius_) push_cavity(cavity_of(f, centre, radius));
        }
        ++c;
    } while (!(c == start));
}

// A local-maximum filter: a cavity is queued when it is at least as large as
// both its neighbours along the same side; the first and the last cavity of a
// side reach the queue only as that side's maximum.
void StreamlinePlacement::feed(CavityWindow& w, Cavity const& e) {
    if (w.count == 0) {
        w.previous = e;
        w.maximum = e;
    } else if (w.count == 1) {
        w.current = e;
    } else {
        w.newest = e;
        if (w.maximum.radius <= e.radius) w.maximum = e;
        if (w.current.radius >= w.previous.radius && w.current.radius >= w.newest.radius) push_cavity(w.current);
        w.previous = w.current;
        w.current = w.newest;
    }
    ++w.count;
}

void StreamlinePlacement::push_cavity(Cavity const& cavity) {
    if (cavity.vertex_a == nullptr) return;  // a window slot never fed
    cavity_queue_.push_back(cavity);
    std::push_heap(cavity_queue_.begin(), cavity_queue_.end(), larger_on_top);
}

// True while entries remain after the pop: the last entry in the queue may
// still become the seed, yet then no streamline is grown from it.
bool StreamlinePlacement::pop_next_seed() {
    if (mode_ == PlacementMode::even) return even_->pop_next_seed();
    // Only the pop after a first streamline that offered no cavity meets an
    // empty queue; the placement ends there as if the pop had returned false.
    if (cavity_queue_.empty()) return false;
    Cavity e;
    bool valid = false;
    bool nonempty = false;
    do {
        std::pop_heap(cavity_queue_.begin(), cavity_queue_.end(), larger_on_top);
        e = cavity_queue_.back();
        cavity_queue_.pop_back();
        FaceHandle f = nullptr;
        valid = triangulation_.find_face(e.vertex_a, e.vertex_b, e.vertex_c, f);
        if (valid) {
            seed_ = e.centre;
            seed_face_ = f;
        }
        nonempty = !cavity_queue_.empty();
    } while (nonempty && !valid);
    biggest_cavity_ = e;
    return nonempty;
}

}  // namespace corvane
