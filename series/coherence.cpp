#include "series/coherence.h"

#include <cmath>
#include <cstring>

namespace corvane::series {

namespace {

// The shortest line carried to the next frame, in separating distances.
// Stubs shorter than two filled the gaps between longer lines; carried on,
// each frame's gaps would add their own, and the lines would break up over
// the frames. Left to the fill, they keep a single placement's share of
// short lines (at d 12 on turbulence, a sixth of the lines rather than a
// third after a few frames), for a line length that moves a few hundredths
// more. The even mode's fill spaces its lines closer to the separating
// distance: lines up to eight distances long, regrown among the longer
// ones, were cut into stubs, and carried a series had twice a single even
// placement's short lines (19 % against 8.5 % on the turbulent field
// shifted, d 12); left to the fill, the share is a single placement's, for
// a little more length moved on a drifting field (12 to 16 %) and about
// the same on a shifted one.
double shortest_carried(PlacementMode mode) { return mode == PlacementMode::even ? 8.0 : 2.0; }

double length_of(std::span<Point2 const> streamline) {
    double length = 0.0;
    for (std::size_t k = 1; k < streamline.size(); ++k)
        length += std::hypot(streamline[k].x - streamline[k - 1].x, streamline[k].y - streamline[k - 1].y);
    return length;
}

}  // namespace

run::PlacementParameters CoherentSeries::next_parameters(run::PlacementParameters base) {
    double const shortest = shortest_carried(base.mode) * base.separating_distance;
    base.seeds.clear();
    carried_ids_.clear();
    for (std::size_t k = 0; k < seeds_.size(); ++k)
        if (lengths_[k] >= shortest) {
            base.seeds.push_back(seeds_[k]);
            carried_ids_.push_back(previous_ids_[k]);
        }
    base.seed_clearance = SeedClearance::stop_distance;
    return base;
}

std::span<std::size_t const> CoherentSeries::record(std::span<Streamline const> streamlines,
                                                    std::span<int const> origins) {
    ids_.clear();
    ids_.reserve(streamlines.size());
    for (std::size_t k = 0; k < streamlines.size(); ++k) {
        int const origin = k < origins.size() ? origins[k] : own_seed;
        bool const regrown = origin != own_seed && static_cast<std::size_t>(origin) < carried_ids_.size();
        ids_.push_back(regrown ? carried_ids_[static_cast<std::size_t>(origin)] : next_id_++);
    }
    seeds_.clear();
    seeds_.reserve(streamlines.size());
    lengths_.clear();
    for (Streamline const& streamline : streamlines) {
        seeds_.push_back(half_way_along(streamline));
        lengths_.push_back(length_of(streamline));
    }
    previous_ids_ = ids_;
    return ids_;
}

std::span<std::size_t const> CoherentSeries::new_identities(std::size_t lines) {
    restart();
    ids_.resize(lines);
    for (std::size_t& id : ids_) id = next_id_++;
    return ids_;
}

void CoherentSeries::restart() {
    seeds_.clear();
    lengths_.clear();
    previous_ids_.clear();
}

bool same_field(RegularGridField const& a, RegularGridField const& b) {
    DataFrame const& fa = a.frame();
    DataFrame const& fb = b.frame();
    return a.x_samples() == b.x_samples() && a.y_samples() == b.y_samples() && a.has_frame() == b.has_frame() &&
           fa.origin_x == fb.origin_x && fa.origin_y == fb.origin_y && fa.spacing_x == fb.spacing_x &&
           fa.spacing_y == fb.spacing_y && a.node_mask() == b.node_mask() &&
           std::memcmp(a.samples().data(), b.samples().data(), a.samples().size() * sizeof(Vector2)) == 0;
}

Point2 half_way_along(std::span<Point2 const> streamline) {
    if (streamline.empty()) return {};
    double remaining = length_of(streamline) / 2;
    for (std::size_t k = 1; k < streamline.size(); ++k) {
        double const step = std::hypot(streamline[k].x - streamline[k - 1].x, streamline[k].y - streamline[k - 1].y);
        if (step >= remaining && step > 0.0) {
            double const t = remaining / step;
            return {streamline[k - 1].x + t * (streamline[k].x - streamline[k - 1].x),
                    streamline[k - 1].y + t * (streamline[k].y - streamline[k - 1].y)};
        }
        remaining -= step;
    }
    return streamline.back();
}

}  // namespace corvane::series
