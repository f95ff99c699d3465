#pragma once

// The even mode's state and rules, for the engine's own sources only: users
// of the engine see the mode as a value of PlacementSettings and nothing of
// how it works.

#include <deque>
#include <vector>

#include "placement/streamline_placement.h"

namespace corvane {

struct StreamlinePlacement::EvenMode {
    EvenMode(StreamlinePlacement& engine, double step_length)
        : engine(engine), closing_gap(step_length), turn_back_distance(step_length) {}

    // The seed the next streamline starts from; see even_saturation.cpp.
    bool pop_next_seed();
    // Offers seeds a separating distance to either side of a line just
    // recorded; see even_saturation.cpp.
    void queue_side_seeds(RegularGridField const& field, std::deque<VertexHandle> const& streamline_vertices);
    // Grows a streamline from the popped seed, or from a point near it when
    // the seed gives a stub.
    void grow_streamline(RegularGridField const& field, StreamlineIntegrator const& integrator,
                         std::deque<Point2>& streamline_points, std::deque<VertexHandle>& streamline_vertices,
                         int sampling_step);

    StreamlinePlacement& engine;
    // A growing line's ending rules, measured against the integration step
    // rather than in fixed units: see closes_on_itself and turns_back.
    int closing_samples = 4;
    double closing_gap;
    double turn_back_distance;
    // The growing line's last vertices, sorted, while one clearance is
    // measured.
    std::vector<VertexHandle> recent_vertices;
    // Every vertex the streamline being grown has inserted and not removed
    // again (including the end samples it does not record), in order, so
    // that a line may be taken back.
    std::vector<VertexHandle> created_vertices;
    // Whether the growing end, at its last check, was coming round to the
    // line's other end, and then the line's vertices near that end, sorted:
    // they do not stop it (see Pass::comes_round).
    bool closing_in = false;
    std::vector<VertexHandle> start_vertices;
    // Seeds beside the lines placed so far, first offered first, each with
    // the vertex of the line it lies beside, where the search for its
    // nearest vertex starts.
    struct SideSeed {
        Point2 point;
        VertexHandle beside;
    };
    std::deque<SideSeed> side_seeds;
    // Seeds half-way across the gaps that stayed too narrow for a seed a
    // separating distance from their line, offered once the side seeds and
    // cavities run out.
    std::deque<SideSeed> gap_seeds;
    // Whether the seed popped last lies beside a line or across a gap: a
    // stub from such a seed is dropped rather than grown again (or, when
    // foreseen, never grown), and the cavities fill its place.
    bool from_side_seed = false;
    // The distance between a line's key samples, as the last line was grown.
    double key_spacing = 0.0;

private:
    bool pop_cavity(double radius);
    bool pop_side_seed();
    bool pop_gap_seed();
    bool queue_every_cavity();
    void queue_border_crossings(FaceHandle f, Point2 from, Point2 to, Point2 site);
    double clearance_at(Point2 q, VertexHandle& v, double enough = 0.0) const;
    double line_clearance_at(Point2 q, VertexHandle& v, double enough) const;
    void grow_longest(RegularGridField const& field, StreamlineIntegrator const& integrator,
                      std::deque<Point2>& streamline_points, std::deque<VertexHandle>& streamline_vertices,
                      int sampling_step);
    bool seed_gives_stub(RegularGridField const& field, StreamlineIntegrator const& integrator) const;
    void trim_converging_ends(std::deque<Point2>& streamline_points, std::deque<VertexHandle>& streamline_vertices);
    double clearance_from_others(VertexHandle v, std::vector<VertexHandle> const& own) const;
    void undo_growing_streamline(std::deque<Point2>& streamline_points, std::deque<VertexHandle>& streamline_vertices);
    bool cheap_to_take_back() const;
};

}  // namespace corvane
