#include "placement/streamline_placement.h"

#include "placement/even_mode.h"
#include "placement/segment_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace corvane {

namespace {

// The seed search only runs when the domain centre fails the domain test,
// which the reader's checks rule out for any field it accepts. Should it run
// anyway, a bounded number of draws keeps the engine from spinning forever;
// the placement then stays empty.
constexpr int max_seed_draws = 10000;

// Seeds still need an empty circle of the smallest cavity radius, but a
// growing line may run on to a little more than half the separating distance
// from its neighbours: lines that stop as soon as they reach the seeding
// distance stop short of each other and leave gaps too narrow to seed, and
// lines that run on to half of it, where they converge, leave bands of
// doubled density (see EvenMode::trim_converging_ends).
constexpr double even_stop_fraction = 0.55;

}  // namespace

double default_saturation_ratio(PlacementMode mode) { return mode == PlacementMode::even ? 1.0 : 1.6; }

double default_stop_distance(PlacementMode mode, double separating_distance) {
    return mode == PlacementMode::even ? even_stop_fraction * separating_distance : separating_distance;
}

StreamlinePlacement::StreamlinePlacement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                         double separating_distance, double saturation_ratio, int sampling_step,
                                         bool first_streamline_only)
    : StreamlinePlacement(field, integrator,
                          PlacementSettings{.separating_distance = separating_distance,
                                            .saturation_ratio = saturation_ratio,
                                            .sampling_step = sampling_step,
                                            .first_streamline_only = first_streamline_only,
                                            .log = &std::cout}) {}

StreamlinePlacement::StreamlinePlacement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                         PlacementSettings const& settings)
    : mode_(settings.mode),
      direction_(settings.direction),
      separating_distance_(settings.separating_distance),
      saturation_ratio_(settings.saturation_ratio.value_or(default_saturation_ratio(settings.mode))),
      min_cavity_radius_(separating_distance_ * saturation_ratio_),
      stop_distance_(settings.stop_distance.value_or(default_stop_distance(mode_, separating_distance_))),
      user_seeds_(settings.seeds),
      seed_clearance_(settings.seed_clearance),
      seed_outcomes_(settings.seeds.size(), SeedOutcome::pending),
      log_(settings.log) {
    if (mode_ == PlacementMode::even) even_ = std::make_unique<EvenMode>(*this, integrator.step_length());
    DomainRectangle const box = field.bounding_box();
    x_min_ = box.min_corner.x;
    y_min_ = box.min_corner.y;
    x_max_ = box.max_corner.x;
    y_max_ = box.max_corner.y;
    // Until the first pop, the biggest cavity is drawn at the domain centre.
    biggest_cavity_.centre = {(x_max_ + x_min_) * 0.5, (y_max_ + y_min_) * 0.5};
    max_pass_samples_ = pass_sample_limit(integrator.step_length());
    // Steps are of one length, so a pass's length is its count of steps.
    if (double const steps = settings.max_pass_length.value_or(HUGE_VAL) / integrator.step_length();
        steps < static_cast<double>(max_pass_samples_))
        max_pass_samples_ = std::max(1L, static_cast<long>(steps));
    insert_frame_points();
    streamlines_.clear();
    start_placement(field, integrator, settings.sampling_step, settings.first_streamline_only, settings.interrupted);
}

StreamlinePlacement::~StreamlinePlacement() = default;

long StreamlinePlacement::pass_sample_limit(double step_length) const {
    // A pass has no length limit of its own: it ends when the curve leaves
    // the domain, stops, turns back, closes on itself or comes too close to
    // something. A curve winding around a closed orbit with long steps can go
    // round many times before one of these happens, so this bound guarantees
    // an end whatever the field. An evenly spaced streamline covers a band
    // about one separating distance wide, so one that keeps its distance is
    // at most about the framed area divided by that distance long: eight
    // times that lies far above any streamline the rules would keep.
    double const framed_width = x_max_ - x_min_ + 2.0 * separating_distance_;
    double const framed_height = y_max_ - y_min_ + 2.0 * separating_distance_;
    double const length = 8.0 * framed_width * framed_height / separating_distance_;
    double const samples = length / std::max(step_length, 1e-3) + 1000.0;
    if (!(samples < 1e9)) return 1000000000L;
    return static_cast<long>(samples);
}

void StreamlinePlacement::insert_frame_points() {
    double const d = separating_distance_;
    frame_corners_ = {triangulation_.insert({x_min_ - d, y_min_ - d}), triangulation_.insert({x_min_ - d, y_max_ + d}),
                      triangulation_.insert({x_max_ + d, y_min_ - d}), triangulation_.insert({x_max_ + d, y_max_ + d})};

    // Side points every k units. A step below 1 would never end the series,
    // so tiny distances still get a step of 1.
    long const k = std::max(1L, static_cast<long>(min_cavity_radius_));
    long const s = static_cast<long>(d);
    long t = static_cast<long>(x_min_ - d);
    long u = static_cast<long>(y_min_ - d);
    double const x_end = x_max_ + static_cast<double>(s);
    double const y_end = y_max_ + static_cast<double>(s);
    for (;;) {
        bool const horizontal = static_cast<double>(t) < x_end;
        bool const vertical = static_cast<double>(u) < y_end;
        if (!horizontal && !vertical) break;
        double const td = static_cast<double>(t);
        double const ud = static_cast<double>(u);
        if (horizontal) triangulation_.insert({td, y_max_ + d});
        if (vertical) triangulation_.insert({x_max_ + d, ud});
        if (horizontal) triangulation_.insert({td, y_min_ - d});
        if (vertical) triangulation_.insert({x_min_ - d, ud});
        t += k;
        u += k;
    }
}

void StreamlinePlacement::start_placement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                          int sampling_step, bool first_streamline_only,
                                          std::function<bool()> const& interrupted) {
    seed_ = {(x_max_ + x_min_) * 0.5, (y_max_ + y_min_) * 0.5};
    int draws = 0;
    bool const user_first = take_user_seed(field);
    while (!user_first && !field.is_in_domain(seed_)) {
        if (draws++ == max_seed_draws) {
            finished_ = true;
            rebuild_streamline_ranges();
            return;
        }
        if (log_) *log_ << "searching valid seed point..\n";
        double const r1 = static_cast<double>(std::rand());
        double const r2 = static_cast<double>(std::rand());
        seed_ = {x_min_ + r1 * (x_max_ - x_min_) * (1.0 / 32767.0), y_min_ + r2 * (y_max_ - y_min_) * (1.0 / 32767.0)};
    }
    if (log_) {
        *log_ << seed_.x << ' ' << seed_.y << " first seed point\n";
        *log_ << "creating the placement..\n";
    }

    // The classic whole placement is skipped when half the domain's longer
    // side is within the smallest cavity radius. The longer side, not the
    // width: a narrow channel along y is placed as the same channel along x
    // is, and as its stepped placement, which makes no such test.
    // User seeds grow their lines even there; only the filling is skipped.
    double const longer_side = std::max(x_max_ - x_min_, y_max_ - y_min_);
    bool const fills = mode_ == PlacementMode::even || longer_side * 0.5 > min_cavity_radius_;
    if (first_streamline_only) {
        // When this first pop already empties the queue, the whole placement
        // would stop here too: stepping then places nothing more.
        finished_ = !placement_cycle(field, integrator, sampling_step);
    } else if (fills || user_first) {
        while (placement_cycle(field, integrator, sampling_step, fills)) {
            if (interrupted && interrupted()) {
                rebuild_streamline_ranges();
                return;  // unfinished: the next seed is popped, ready to grow
            }
        }
        finished_ = true;
    } else {
        finished_ = true;
    }
    rebuild_streamline_ranges();
}

void StreamlinePlacement::grow_and_record_streamline(RegularGridField const& field,
                                                     StreamlineIntegrator const& integrator, int sampling_step) {
    std::deque<Point2> streamline_points;
    std::deque<VertexHandle> streamline_vertices;
    if (mode_ == PlacementMode::even && seed_origin_ == own_seed) {
        even_->grow_streamline(field, integrator, streamline_points, streamline_vertices, sampling_step);
    } else {
        // A user's seed stays where it was given, even where the even mode
        // would move its own seed off a stub.
        if (even_) even_->created_vertices.clear();
        grow_forward(field, integrator, streamline_points, seed_, streamline_vertices, sampling_step);
        if (seed_origin_ != own_seed) user_seed_vertex_ = streamline_vertices.back();
        grow_backward(field, integrator, streamline_points, streamline_vertices, sampling_step);
    }
    record_streamline(field, streamline_points, streamline_vertices);
}

bool StreamlinePlacement::placement_cycle(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                          int sampling_step, bool fills) {
    grow_and_record_streamline(field, integrator, sampling_step);
    return next_seed(field, fills);
}

// The user seeds first, then the cavities: those of the user lines are in the
// queue by then, so the filling starts next to them.
bool StreamlinePlacement::next_seed(RegularGridField const& field, bool fills) {
    if (take_user_seed(field)) return true;
    return fills && pop_next_seed();
}

bool StreamlinePlacement::place_next_streamline(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                                int sampling_step) {
    if (finished_) return false;
    grow_and_record_streamline(field, integrator, sampling_step);
    rebuild_streamline_ranges();
    finished_ = !next_seed(field, true);
    return !finished_;
}

// Streamlines are only ever appended, and a streamline's points stay where
// they are when the list of streamlines grows (moving a vector keeps its
// buffer), so the ranges already built are still the ones a rebuild from the
// first streamline would give: only the new streamlines need theirs. A rebuild
// from scratch after every stepped streamline made stepping to the end
// quadratic: hours for the hundreds of thousands of streamlines of the
// smallest separating distance.
void StreamlinePlacement::rebuild_streamline_ranges() {
    if (streamline_ranges_.size() > streamlines_.size()) streamline_ranges_.clear();
    for (std::size_t k = streamline_ranges_.size(); k < streamlines_.size(); ++k)
        streamline_ranges_.emplace_back(streamlines_[k].data(), streamlines_[k].size());
}

std::vector<Point2> StreamlinePlacement::queue_cavity_centres() const {
    std::vector<Cavity> queue = cavity_queue_;
    std::vector<Point2> centres;
    centres.reserve(queue.size());
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), cavity_less);
        Cavity const& e = queue.back();
        FaceHandle f = nullptr;
        if (triangulation_.find_face(e.vertex_a, e.vertex_b, e.vertex_c, f)) centres.push_back(e.centre);
        queue.pop_back();
    }
    return centres;
}

}  // namespace corvane
