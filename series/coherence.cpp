#include "series/coherence.h"

#include <cmath>

namespace corvane::series {

run::PlacementParameters CoherentSeries::next_parameters(run::PlacementParameters base) const {
    base.seeds = seeds_;
    base.seed_clearance = SeedClearance::stop_distance;
    return base;
}

std::span<std::size_t const> CoherentSeries::record(std::span<Streamline const> streamlines,
                                                    std::span<int const> origins) {
    ids_.clear();
    ids_.reserve(streamlines.size());
    for (std::size_t k = 0; k < streamlines.size(); ++k) {
        int const origin = k < origins.size() ? origins[k] : own_seed;
        bool const regrown = origin != own_seed && static_cast<std::size_t>(origin) < previous_ids_.size();
        ids_.push_back(regrown ? previous_ids_[static_cast<std::size_t>(origin)] : next_id_++);
    }
    seeds_.clear();
    seeds_.reserve(streamlines.size());
    for (Streamline const& streamline : streamlines) seeds_.push_back(half_way_along(streamline));
    previous_ids_ = ids_;
    return ids_;
}

void CoherentSeries::restart() {
    seeds_.clear();
    previous_ids_.clear();
}

Point2 half_way_along(std::span<Point2 const> streamline) {
    if (streamline.empty()) return {};
    double length = 0.0;
    for (std::size_t k = 1; k < streamline.size(); ++k)
        length += std::hypot(streamline[k].x - streamline[k - 1].x, streamline[k].y - streamline[k - 1].y);
    double remaining = length / 2;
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
