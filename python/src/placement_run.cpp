/*
 * Runs the engine in the first constructor and keeps it with its field and parameters, so that
 * later steps go on from where it stopped. The second constructor makes no engine and only stores
 * finished streamlines, so code that reads the lines must choose between the two sources. Time
 * spent placing is added up across constructor and steps.
 */
#include "python/src/placement_run.h"

#include <chrono>
#include <utility>

namespace corvane::python {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

PlacementRun::PlacementRun(std::shared_ptr<RegularGridField> field, run::PlacementParameters parameters,
                           bool first_streamline_only, std::function<bool()> const& interrupted, LineReach reach)
    : field_(std::move(field)),
      parameters_(std::move(parameters)),
      reach_(reach),
      integrator_(parameters_.integration_step) {
    auto const start = Clock::now();
    // No log: a library call prints nothing.
    PlacementSettings settings = parameters_.settings();
    settings.first_streamline_only = first_streamline_only;
    settings.interrupted = interrupted;
    if (reach_.through_lines) {
        // Overrides what the mode chose, so this must follow settings().
        settings.stop_distance = 0.0;
        settings.seed_clearance = SeedClearance::stop_distance;
    }
    settings.max_pass_length = reach_.max_pass_length;
    engine_ = std::make_unique<StreamlinePlacement>(*field_, integrator_, settings);
    finished_ = engine_->finished();
    placement_seconds_ = seconds_since(start);
}

PlacementRun::PlacementRun(std::shared_ptr<RegularGridField> field, run::PlacementParameters parameters,
                           std::vector<Streamline> streamlines, std::vector<int> seed_origins)
    : field_(std::move(field)),
      parameters_(std::move(parameters)),
      integrator_(parameters_.integration_step),
      restored_(std::move(streamlines)),
      restored_origins_(std::move(seed_origins)) {
    // Three lines with origins {0} get {0, own_seed, own_seed}; a longer list is cut to the number
    // of lines.
    restored_origins_.resize(restored_.size(), own_seed);
}

bool PlacementRun::next_streamline() {
    // A restored placement has finished_ true from the start and no engine to step.
    if (finished_ || !engine_) return false;
    auto const start = Clock::now();
    engine_->place_next_streamline(*field_, integrator_, parameters_.sampling_step);
    finished_ = engine_->finished();
    // A step that ends the placement still counts and returns true; only the next call returns
    // false.
    ++steps_;
    placement_seconds_ += seconds_since(start);
    return true;
}

PlacementGeometry PlacementRun::domain_geometry() const {
    if (engine_) return geometry_of(*engine_);
    return {field_->bounding_box(), restored_};
}

}  // namespace corvane::python
