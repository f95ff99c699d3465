// Seeds chosen by the user: taken in the order given, before any seed of the
// placement's own.
//
// A seed is taken when it lies in the domain, outside every cell with a
// masked corner, and at least the separating distance (or, asked for, the
// distance at which a line stops) from every vertex placed before it: the
// lines of the earlier seeds, whichever mode. Closer
// than that, its line would end almost at once against its neighbour, so it
// is skipped, as a cell already crossed by a line starts none. The frame's
// vertices lie a separating distance outside the domain, so they never make
// a seed too close.

#include <cmath>
#include <ostream>

#include "placement/streamline_placement.h"

namespace corvane {

// The distance from q to its nearest vertex. From any vertex, a neighbour
// nearer to q exists unless that vertex is the nearest: a walk that keeps
// moving to a nearer neighbour ends there. It starts at a corner of the face
// that holds q.
double StreamlinePlacement::nearest_vertex_distance(Point2 q) {
    Location const at = triangulation_.locate(q);
    VertexHandle v = frame_corners_[0];
    if (at.face)
        for (int i = 0; i < 3; ++i)
            if (!triangulation_.is_infinite(at.face->vertex(i))) v = at.face->vertex(i);
    double best = squared_length(v->point - q);
    for (bool moved = true; moved;) {
        FaceCirculator c = triangulation_.faces_around(v);
        if (c.empty()) break;
        FaceCirculator const first = c;
        VertexHandle nearer = v;
        do {
            for (int i = 0; i < 3; ++i) {
                VertexHandle const u = (*c)->vertex(i);
                if (triangulation_.is_infinite(u)) continue;
                double const d = squared_length(u->point - q);
                if (d < best) {
                    best = d;
                    nearer = u;
                }
            }
            ++c;
        } while (!(c == first));
        moved = nearer != v;
        v = nearer;
    }
    return std::sqrt(best);
}

// Makes the next user seed that may grow a line the seed; false once none is
// left, the placement's own seeds following.
bool StreamlinePlacement::take_user_seed(RegularGridField const& field) {
    while (next_user_seed_ < user_seeds_.size()) {
        std::size_t const k = next_user_seed_++;
        Point2 const seed = user_seeds_[k];
        SeedOutcome& outcome = seed_outcomes_[k];
        if (!field.is_in_domain(seed)) outcome = SeedOutcome::outside_domain;
        else if (field.is_in_masked_cell(seed)) outcome = SeedOutcome::masked_cell;
        else if (nearest_vertex_distance(seed) <
                 (seed_clearance_ == SeedClearance::stop_distance ? stop_distance_ : separating_distance_))
            outcome = SeedOutcome::too_close;
        else {
            outcome = SeedOutcome::placed;
            seed_ = seed;
            seed_face_ = nullptr;
            seed_origin_ = static_cast<int>(k);
            return true;
        }
        if (log_) {
            char const* const why = outcome == SeedOutcome::outside_domain ? "outside the domain"
                                    : outcome == SeedOutcome::masked_cell  ? "in a masked cell"
                                                                           : "too close to a placed streamline";
            *log_ << seed.x << ' ' << seed.y << " seed point skipped: " << why << '\n';
        }
    }
    seed_origin_ = own_seed;
    return false;
}

}  // namespace corvane
