// Seeds chosen by the user: taken in the order given, before any seed of the
// placement's own.
//
// A seed is taken when it lies in the domain, outside every masked node's
// cell, and at least the separating distance (or, asked for, only
// the distance at which a growing line stops) from every point of the lines
// placed before it (the lines of the earlier seeds, whichever mode). Closer
// than that, its line would end almost at once against its neighbour, so it
// is skipped, as a cell already crossed by a line starts none.

#include <memory>
#include <ostream>

#include "placement/segment_grid.h"
#include "placement/streamline_placement.h"

namespace corvane {

// The distance is to the lines' segments, not to the triangulation's
// vertices: those are only the key samples, which lie farther apart than the
// separating distance at long steps.
bool StreamlinePlacement::near_placed_line(Point2 q) {
    if (!placed_lines_)
        placed_lines_ =
            std::make_unique<detail::SegmentGrid>(Point2{x_min_, y_min_}, Point2{x_max_, y_max_}, separating_distance_);
    for (; lines_in_grid_ < streamlines_.size(); ++lines_in_grid_) placed_lines_->add(streamlines_[lines_in_grid_]);
    return placed_lines_->any_nearer(
        q, seed_clearance_ == SeedClearance::stop_distance ? stop_distance_ : separating_distance_);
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
        else if (near_placed_line(seed)) outcome = SeedOutcome::too_close;
        else {
            outcome = SeedOutcome::placed;
            seed_ = seed;
            // Never removed: the even mode only takes back its own lines.
            seed_face_ = user_seed_vertex_ ? user_seed_vertex_->face() : nullptr;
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
    placed_lines_.reset();
    seed_origin_ = own_seed;
    return false;
}

}  // namespace corvane
