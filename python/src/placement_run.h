#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/placement_geometry.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/quality_report.h"
#include "placement/streamline_placement.h"
#include "run/placement_parameters.h"

namespace corvane::python {

// How far lines grow, beyond what the parameters say: as the mode has them,
// or through the other lines and their own earlier parts, as streamplot's
// unbroken lines (every seed, the user's too, still at the separating
// distance from the lines before it, only a user seed never skipped for
// nearness); and at most so far each way from the seed (domain units).
struct LineReach {
    bool through_lines = false;
    std::optional<double> max_pass_length;
    bool operator==(LineReach const&) const = default;
};

// One placement as Python sees it: the engine with the field and the
// parameters it runs on, so that it can go on stepping, be saved and be
// described. A placement restored from its streamlines (unpickled once
// finished) has no engine: it only describes and saves what was placed.
class PlacementRun {
public:
    // Runs the whole placement, or only its first streamline. Call without
    // the GIL: this is where the time goes. `interrupted` is asked between
    // streamlines; true leaves the placement unfinished there.
    PlacementRun(std::shared_ptr<RegularGridField> field, run::PlacementParameters parameters,
                 bool first_streamline_only, std::function<bool()> const& interrupted = {}, LineReach reach = {});
    // A finished placement of these streamlines (domain units), with the
    // user seed each grew from (own_seed for those missing).
    PlacementRun(std::shared_ptr<RegularGridField> field, run::PlacementParameters parameters,
                 std::vector<Streamline> streamlines, std::vector<int> seed_origins = {});

    // Adds one streamline; false, adding none, once the placement is finished.
    bool next_streamline();
    bool finished() const { return finished_; }
    // The calls of next_streamline that stepped: replaying them on a new
    // engine gives this placement again, the engine being deterministic.
    long steps() const { return steps_; }

    std::vector<Streamline> const& streamlines() const { return engine_ ? engine_->streamlines() : restored_; }
    // Per streamline: the index of the start point it grew from, or own_seed.
    std::vector<int> const& seed_origins() const { return engine_ ? engine_->seed_origins() : restored_origins_; }
    // The domain and the streamlines in the engine's domain units.
    PlacementGeometry domain_geometry() const;
    RegularGridField const& field() const { return *field_; }
    std::shared_ptr<RegularGridField> const& shared_field() const { return field_; }
    run::PlacementParameters const& parameters() const { return parameters_; }
    LineReach const& reach() const { return reach_; }
    // The quality figures of the streamlines placed so far (domain units).
    QualityReport report() const { return quality_report(streamlines(), *field_, parameters_.separating_distance); }
    // The engine's own time so far, for measuring what the binding adds.
    double placement_seconds() const { return placement_seconds_; }

    // Set by the binding while a call on this placement runs without the
    // GIL; read and written only with the GIL held.
    mutable bool in_use = false;

private:
    std::shared_ptr<RegularGridField> field_;
    run::PlacementParameters parameters_;
    LineReach reach_;
    StreamlineIntegrator integrator_;
    std::unique_ptr<StreamlinePlacement> engine_;
    std::vector<Streamline> restored_;
    std::vector<int> restored_origins_;
    bool finished_ = true;
    long steps_ = 0;
    double placement_seconds_ = 0.0;
};

}  // namespace corvane::python
