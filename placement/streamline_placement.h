#pragma once

#include <array>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "geometry/point.h"
#include "triangulation/delaunay_triangulation.h"

namespace corvane {

namespace detail {
class SegmentGrid;
}

// How the placement proceeds. `classic` is the method as it always was, byte
// for byte. `even` keeps seeding until no empty circle of the smallest
// cavity radius is left anywhere in the domain, lets streamlines run on
// closer to their neighbours than seeds may start, and measures its ending
// rules relative to the integration step.
enum class PlacementMode { classic, even };

// The saturation ratio a mode is meant to run at: 1.6 for classic; 1.0 for
// even, where no empty circle wider than the separating distance may remain.
double default_saturation_ratio(PlacementMode mode);

// How near a growing line comes to others before it stops, by default: the
// separating distance in classic mode, a little over half of it in even mode.
double default_stop_distance(PlacementMode mode, double separating_distance);

// Which way streamlines grow from their seeds: both ways (the placement as
// it always was), only along the field, or only against it.
enum class IntegrationDirection { both, forward, backward };

// What became of one user seed. A seed outside the domain or in a masked
// node's cell grows nothing; one nearer than the separating distance to
// a line placed before it is skipped, as the placement's own seeds never
// start that close.
enum class SeedOutcome { pending, placed, outside_domain, masked_cell, too_close };

// How near a user seed may lie to the lines grown before it: the separating
// distance, as the placement's own seeds keep (seeds of one's own choosing),
// or only the distance at which a growing line stops, so that a seed is
// dropped only where its line could not grow at all (lines carried over from
// the frame before in a series, kept wherever they still may run).
enum class SeedClearance { separating_distance, stop_distance };

// The seed origin of a streamline grown from one of the placement's own seeds.
inline constexpr int own_seed = -1;

// What one placement is asked for, every choice by name.
struct PlacementSettings {
    double separating_distance = 12.0;
    // Unset: the mode's own ratio, default_saturation_ratio(mode). A ratio
    // the caller gives is kept, even one equal to another mode's default.
    std::optional<double> saturation_ratio = std::nullopt;
    int sampling_step = 1;
    PlacementMode mode = PlacementMode::classic;
    // Seeds chosen by the user, in domain units. Each grows its streamline
    // first, in the order given, through the seed itself; then the
    // placement fills the rest from the cavities those lines leave. The
    // domain's centre is the first seed only when no user seed grew a line.
    std::vector<Point2> seeds = {};
    SeedClearance seed_clearance = SeedClearance::separating_distance;
    IntegrationDirection direction = IntegrationDirection::both;
    // How near a growing line may come to the lines placed and to its own
    // earlier part before it stops; unset: the mode's own,
    // default_stop_distance(mode, separating_distance). 0 lets lines run
    // through others to the border, the coast, a zero of the flow or the
    // length cap; seeds keep the separating distance all the same.
    std::optional<double> stop_distance = std::nullopt;
    // The longest a line grows each way from its seed, in domain units;
    // unset: only the safety bound on a pass.
    std::optional<double> max_pass_length = std::nullopt;
    // Only the first streamline: place_next_streamline adds the others.
    bool first_streamline_only = false;
    // Receives the short progress log (the seed lines); null drops it.
    std::ostream* log = nullptr;
    // Asked between the streamlines of a whole placement: true stops it
    // there, unfinished, in the state a placement stepped that far is in, so
    // that place_next_streamline goes on from it.
    std::function<bool()> interrupted = {};
};

// One placed streamline: from the end reached along the field, through its
// seed, to the end reached against the field.
using Streamline = std::vector<Point2>;

// One empty circle of the triangulation.
struct Cavity {
    VertexHandle vertex_a = nullptr;
    VertexHandle vertex_b = nullptr;
    VertexHandle vertex_c = nullptr;
    Point2 centre;
    double radius = 0.0;
    // Even mode: a circle centred on the domain's border rather than at the
    // circumcentre of the face a, b, c; see even_saturation.cpp.
    bool on_border = false;
};

// The queue's order: the largest radius on top.
inline bool cavity_less(Cavity const& a, Cavity const& b) { return a.radius < b.radius; }

// Local-maximum filter over the cavities met along one side of a streamline.
struct CavityWindow {
    int count = 0;
    Cavity maximum;
    Cavity previous;
    Cavity current;
    Cavity newest;
};

// The points of one streamline, in order.
using StreamlineRange = std::span<Point2 const>;

// Evenly spaced streamline placement over the domain of a field.
//
// Construction runs the placement: the whole of it, or only the first
// streamline (then `place_next_streamline` adds one streamline per call).
// The engine keeps neither the field nor the integrator; both are passed to
// every call that grows streamlines.
class StreamlinePlacement {
public:
    // The whole placement or its first streamline, with the short progress
    // log (the seed lines) on the standard output stream, in classic mode.
    StreamlinePlacement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                        double separating_distance, double saturation_ratio, int sampling_step,
                        bool first_streamline_only);
    // The same, with every choice named in `settings`.
    StreamlinePlacement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                        PlacementSettings const& settings);
    ~StreamlinePlacement();

    StreamlinePlacement(StreamlinePlacement const&) = delete;
    StreamlinePlacement& operator=(StreamlinePlacement const&) = delete;

    // Grows one streamline from `seed`, records it and pops the next seed.
    // False once the queue is exhausted: the placement is then finished.
    bool place_next_streamline(RegularGridField const& field, StreamlineIntegrator const& integrator,
                               int sampling_step);

    double x_min() const { return x_min_; }
    double x_max() const { return x_max_; }
    double y_min() const { return y_min_; }
    double y_max() const { return y_max_; }
    double separating_distance() const { return separating_distance_; }
    double saturation_ratio() const { return saturation_ratio_; }
    double min_cavity_radius() const { return min_cavity_radius_; }
    PlacementMode mode() const { return mode_; }
    IntegrationDirection integration_direction() const { return direction_; }

    std::vector<Streamline> const& streamlines() const { return streamlines_; }
    // One range per streamline, in placement order; rebuilt after every call
    // that places streamlines, so positions into it are read again each time.
    std::vector<StreamlineRange> const& streamline_ranges() const { return streamline_ranges_; }
    // One value per streamline, in placement order: the index among the
    // settings' seeds of the user seed it grew from, or own_seed.
    std::vector<int> const& seed_origins() const { return seed_origins_; }
    // One value per user seed, in the order given; `pending` for those a
    // stepped placement has not reached yet.
    std::vector<SeedOutcome> const& seed_outcomes() const { return seed_outcomes_; }

    struct CavityCircle {
        Point2 centre;
        double radius;
    };
    CavityCircle biggest_cavity() const { return {biggest_cavity_.centre, biggest_cavity_.radius}; }
    // A deep copy of every vertex and face, for a caller that keeps the
    // triangulation beyond the engine's life or changes it. Copying reseeds
    // the C library's generator from the clock, so the placement's later
    // random draws change. Nothing in the program needs it: drawing, checks
    // and statistics read the engine's own through triangulation_ref.
    DelaunayTriangulation triangulation() const { return triangulation_; }
    // Read-only access without a copy, valid while the engine lives.
    DelaunayTriangulation const& triangulation_ref() const { return triangulation_; }
    // Centres of the queued cavities whose triangles still exist, largest first.
    std::vector<Point2> queue_cavity_centres() const;
    Point2 seed() const { return seed_; }
    // True when the last pop left the queue empty.
    bool finished() const { return finished_; }

private:
    friend struct PlacementTestAccess;  // white-box tests of the queue and the passes

    void insert_frame_points();
    void start_placement(RegularGridField const& field, StreamlineIntegrator const& integrator, int sampling_step,
                         bool first_streamline_only, std::function<bool()> const& interrupted);
    long pass_sample_limit(double step_length) const;
    void grow_and_record_streamline(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                    int sampling_step);
    bool placement_cycle(RegularGridField const& field, StreamlineIntegrator const& integrator, int sampling_step,
                         bool fills = true);
    bool next_seed(RegularGridField const& field, bool fills);
    void rebuild_streamline_ranges();

    // Growing one streamline.
    void grow_forward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                      std::deque<Point2>& streamline_points, Point2 seed, std::deque<VertexHandle>& streamline_vertices,
                      int sampling_step);
    void grow_backward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                       std::deque<Point2>& streamline_points, std::deque<VertexHandle>& streamline_vertices,
                       int sampling_step);
    template <bool Forward, bool Even>
    struct Pass;  // the state of one pass
    double vertex_clearance(VertexHandle v) const;

    // Cavity queue and next seed.
    void record_streamline(RegularGridField const& field, std::deque<Point2> const& streamline_points,
                           std::deque<VertexHandle> const& streamline_vertices);
    void queue_cavities_at(RegularGridField const& field, VertexHandle v, std::size_t i, VertexHandle previous,
                           std::size_t n);
    void feed(CavityWindow& window, Cavity const& cavity);
    void push_cavity(Cavity const& cavity);
    bool pop_next_seed();

    // User seeds (placement/user_seeds.cpp).
    bool take_user_seed(RegularGridField const& field);
    bool near_placed_line(Point2 q);

    PlacementMode mode_;
    IntegrationDirection direction_;
    double separating_distance_;
    double saturation_ratio_;
    double min_cavity_radius_;
    // A pass ends once its clearance falls below this: the separating
    // distance in classic mode, a fraction of it in even mode, unless the
    // settings give their own.
    double stop_distance_;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double y_min_ = 0.0;
    double y_max_ = 0.0;
    DelaunayTriangulation triangulation_;
    // The frame's corners: lower left, upper left, lower right, upper right.
    std::array<VertexHandle, 4> frame_corners_{};
    std::vector<Streamline> streamlines_;
    std::vector<StreamlineRange> streamline_ranges_;
    std::vector<int> seed_origins_;
    std::vector<Point2> user_seeds_;
    SeedClearance seed_clearance_;
    std::vector<SeedOutcome> seed_outcomes_;
    std::size_t next_user_seed_ = 0;
    // The origin of the streamline grown from `seed_`.
    int seed_origin_ = own_seed;
    // The lines placed so far, while user seeds are left to test against them.
    std::unique_ptr<detail::SegmentGrid> placed_lines_;
    std::size_t lines_in_grid_ = 0;
    // The seed of the last user line: the next user seed's location starts
    // there, user seeds often coming in an order along the domain.
    VertexHandle user_seed_vertex_ = nullptr;
    std::vector<Cavity> cavity_queue_;  // max-heap by radius
    CavityWindow right_window_;
    CavityWindow left_window_;
    Cavity biggest_cavity_;
    Point2 seed_;
    // The face whose empty circle gave `seed_` (null for the first seed): the
    // seed lies in or next to it, so its location starts there.
    FaceHandle seed_face_ = nullptr;
    int sample_count_ = 0;
    bool finished_ = false;
    long max_pass_samples_ = 0;  // safety bound on the samples of one pass
    std::ostream* log_;

    // Scratch lists reused from one streamline to the next.
    std::deque<Point2> pending_samples_;
    std::vector<VertexHandle> new_vertices_;
    // The even mode's state and rules (placement/even_mode.h); null in
    // classic mode.
    struct EvenMode;
    std::unique_ptr<EvenMode> even_;
};

}  // namespace corvane
