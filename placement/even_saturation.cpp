// The even mode's choice of the next seed.
//
// The classic queue only ever holds the cavities offered along the windows of
// the streamlines grown so far, and the pop that empties it ends the
// placement, even when the entry it took was still a live triangle. So holes
// no window offered are never seeded, and a vortex centred on the first seed
// gets a single streamline. Here the entry taken is used whenever it is live,
// and once the queue runs dry every face of the triangulation whose empty
// circle is large enough and centred in the domain is queued again; the
// placement ends only when that scan finds none.
//
// This ends on every field: each seed is the centre of an empty circle of at
// least the smallest cavity radius, so no two seeds lie closer than that, and
// only finitely many such points fit in the domain.

#include <algorithm>
#include <cmath>

#include "geometry/predicates.h"
#include "placement/streamline_placement.h"

namespace corvane {

bool StreamlinePlacement::pop_next_even_seed() {
    for (;;) {
        while (!cavity_queue_.empty()) {
            std::pop_heap(cavity_queue_.begin(), cavity_queue_.end(), cavity_less);
            Cavity const e = cavity_queue_.back();
            cavity_queue_.pop_back();
            FaceHandle f = nullptr;
            if (!triangulation_.find_face(e.vertex_a, e.vertex_b, e.vertex_c, f)) continue;
            biggest_cavity_ = e;
            seed_ = e.centre;
            seed_face_ = f;
            return true;
        }
        if (!queue_every_cavity()) return false;
    }
}

// True when it queued anything.
bool StreamlinePlacement::queue_every_cavity() {
    for (FaceHandle const f : triangulation_.finite_faces()) {
        Point2 const a = f->vertex(0)->point, b = f->vertex(1)->point, c = f->vertex(2)->point;
        if (!(circumradius_squared(a, b, c) >= min_cavity_radius_ * min_cavity_radius_)) continue;
        Point2 const centre = circumcentre(a, b, c);
        // The domain test of the field, on the engine's copy of its box.
        if (!(centre.x >= x_min_ && centre.x <= x_max_ && centre.y >= y_min_ && centre.y <= y_max_)) continue;
        cavity_queue_.push_back({f->vertex(0), f->vertex(1), f->vertex(2), centre, std::sqrt(squared_length(a - centre))});
    }
    std::make_heap(cavity_queue_.begin(), cavity_queue_.end(), cavity_less);
    return !cavity_queue_.empty();
}

} // namespace corvane
