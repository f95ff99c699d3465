#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geometry/point.h"
#include "placement/streamline_placement.h"
#include "run/placement_parameters.h"

// Coherent placement of a series: frame k + 1 starts from frame k's lines,
// so that lines stay put while the field changes little. Each line of frame
// k, in its placement order, is grown again in the new field through the
// point half-way along its length (of a line's points, the one that sweeps
// least when the field turns or drifts a little round it: its ends move
// most); a line shorter than two separating distances (eight in the even
// mode) is left to the fill.
// A line whose point now lies nearer to the lines regrown before it
// than a growing line may come is dropped; the others run as far as the
// field and the separating distance let them. The cavities left are then
// filled as in a single placement, in either mode. A regrown line keeps the
// identity of the line it came from; every other line gets a new one.

namespace corvane::series {

class CoherentSeries {
public:
    // The parameters of the next frame: `base` with the lines of the frame
    // placed last as the seeds grown first (none before the first frame).
    run::PlacementParameters next_parameters(run::PlacementParameters base);

    // Takes a frame placed with next_parameters (its streamlines and each
    // one's seed origin): gives its lines' identities, in placement order,
    // and keeps its lines for the next frame.
    std::span<std::size_t const> record(std::span<Streamline const> streamlines, std::span<int const> origins);

    // The identities of a frame placed on its own, of `lines` lines: all
    // new, as record() gives them after restart(). Frames placed on their
    // own at once take their numbers in frame order through this.
    std::span<std::size_t const> new_identities(std::size_t lines);

    // Forgets the frames before: the next frame is placed on its own, its
    // lines all new (every frame of a series placed without coherence, or
    // the first frame of a part of a series placed in parts).
    void restart();

private:
    std::vector<Point2> seeds_;  // one per line of the frame placed last, in domain units
    std::vector<double> lengths_;
    std::vector<std::size_t> previous_ids_;
    std::vector<std::size_t> carried_ids_;  // the identity of each seed of the frame being placed
    std::vector<std::size_t> ids_;
    std::size_t next_id_ = 0;
};

// Whether two frames hold the same field, bit for bit: a frame that does
// not change from the one before keeps that frame's placement, lines and
// identities whole, rather than growing them again.
bool same_field(RegularGridField const& a, RegularGridField const& b);

// The point half-way along a streamline's length (its only point; the
// origin for an empty one).
Point2 half_way_along(std::span<Point2 const> streamline);

}  // namespace corvane::series
