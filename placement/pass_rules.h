#pragma once

// The rules that end a pass at a new sample p, each checked before p is
// accepted, and where a line that leaves the domain ends. Distances are in
// domain units.

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

#include "field/regular_grid_field.h"
#include "geometry/point.h"

namespace corvane::pass_rules {

inline double distance(Point2 a, Point2 b) { return std::sqrt(squared_length(a - b)); }

// The field has no value outside the domain. The integrator hands back a point
// with non-finite coordinates where the field vanishes, and the domain test
// counts that as outside too.
inline bool leaves_domain(RegularGridField const& field, Point2 p) { return !field.is_in_domain(p); }

// The cell of a masked node (land, an obstacle, a missing measurement: the
// points nearer to that node than to any unmasked one) is outside the flow,
// so no point of a streamline lies in one; the flow goes on up to the coast
// half-way between the nodes. Fields without a mask have none.
inline bool enters_masked_cell(RegularGridField const& field, Point2 p) { return field.is_in_masked_cell(p); }

// A step that did not move the point, as at a zero vector or where the step
// is too small to change the coordinates, would repeat the same point forever.
inline bool stalls(Point2 current, Point2 p) { return p.x == current.x && p.y == current.y; }

// Both passes start at the seed, so the two ends of a streamline that has only
// just begun lie close together without the curve having closed; the closing
// test waits until the streamline has more samples than `closing_samples`:
// 30 in classic mode. Ends nearer than `closing_gap` have met: the
// streamline has gone round a closed orbit and would only trace it again.
// The classic gap is 1 unit. In even mode (EvenMode's closing_samples and
// closing_gap) the gap is one step length and the wait 4 samples: the ends of a line that has not closed lie at least
// a step apart from its second step on, while orbits shorter than 30 steps,
// round the small circles next to a centre, would otherwise be traced over
// and over.
constexpr int classic_closing_samples = 30;
constexpr double classic_closing_gap = 1.0;
inline bool closes_on_itself(int sample_count, std::deque<Point2> const& points, int closing_samples,
                             double closing_gap) {
    return sample_count > closing_samples && distance(points.front(), points.back()) < closing_gap;
}

// A step that keeps its direction lands about two step lengths from the start
// of the step before it; landing within this distance of it means the
// direction reversed, as where two opposing flows meet, and the curve would
// zigzag in place. The distance is fixed in domain units and suits steps of
// about one unit: with steps shorter than half a unit every pass ends at its
// second step, which is why the even mode takes one step length instead
// (EvenMode's turn_back_distance).
constexpr double classic_turn_back_distance = 1.0;
inline bool turns_back(Point2 previous_start, Point2 p, double turn_back_distance) {
    return distance(p, previous_start) <= turn_back_distance;
}

// The last resort: see pass_sample_limit.
inline bool at_sample_cap(long accepted, long max_pass_samples) { return accepted >= max_pass_samples; }

// Even mode: a step that turns by more than 45 degrees from the step before
// it turns within about a step length, far sharper than the integrator can
// follow: round the stagnation points in the corners of a closed flow, such
// steps deviate from the field by up to 30 degrees. Lines end there instead.
inline bool turns_sharply(Vector2 previous_step, Vector2 step) {
    double const dot = previous_step.x * step.x + previous_step.y * step.y;
    return dot < 0.7071067811865476 * std::sqrt(squared_length(previous_step) * squared_length(step));
}

// How many times `v` leads from p, inside the domain, to its border
// (infinite when it never does).
inline double way_out(RegularGridField const& field, Point2 p, Vector2 v) {
    double t = std::numeric_limits<double>::infinity();
    if (v.x < 0.0) t = std::min(t, -p.x / v.x);
    if (v.x > 0.0) t = std::min(t, (field.width() - p.x) / v.x);
    if (v.y < 0.0) t = std::min(t, -p.y / v.y);
    if (v.y > 0.0) t = std::min(t, (field.height() - p.y) / v.y);
    return t;
}

// Even mode: where a line whose step from `current` lands `outside` the
// domain ends on its border, rather than up to a step short of it, so that
// lines reach corners and borders no sample could; nothing where the field
// gave no step (non-finite `outside`) or where the end would lie in a masked
// node's cell.
//
// The step's chord follows the field's mean direction over a whole step; cut
// at the border it strays from the field at its own midpoint, by ten times as
// much as a whole step where lines leave across the border. So the last
// segment takes the direction at its midpoint, reached along the direction at
// `current` (a midpoint step), and the chord only where that direction does
// not lead out within the step.
inline std::optional<Point2> border_end(RegularGridField const& field, Point2 current, Point2 outside) {
    if (!std::isfinite(outside.x) || !std::isfinite(outside.y)) return std::nullopt;
    Vector2 const chord = outside - current;
    double const t = way_out(field, current, chord);
    if (!(t > 0.0 && t <= 1.0)) return std::nullopt;
    double const length = t * std::sqrt(squared_length(chord));
    auto along_chord = [&](Vector2 v) { return v.x * chord.x + v.y * chord.y < 0.0 ? Vector2{-v.x, -v.y} : v; };
    Vector2 const start = along_chord(field.direction_at(current));
    Point2 const middle{current.x + start.x * 0.5 * length, current.y + start.y * 0.5 * length};
    Point2 q{current.x + chord.x * t, current.y + chord.y * t};
    if (field.is_in_domain(middle)) {
        Vector2 const direction = along_chord(field.direction_at(middle));
        double const s = way_out(field, current, direction);
        if (std::isfinite(direction.x) && std::isfinite(direction.y) && s > 0.0 && s <= 2.0 * length)
            q = {current.x + direction.x * s, current.y + direction.y * s};
    }
    q = {std::clamp(q.x, 0.0, field.width()), std::clamp(q.y, 0.0, field.height())};
    if (q.x == current.x && q.y == current.y) return std::nullopt;
    // Where the coast meets the border the end may lie beyond it, on land.
    if (enters_masked_cell(field, q)) return std::nullopt;
    return q;
}

// Even mode: where a line whose step from `current` (in the water) was
// refused because the step or its half step lies on land ends on the coast,
// rather than up to a step short of it, as lines end on the domain's border.
// The end lies on the step's straight path along the direction at `current`
// (`forward` along the field, else against it), at the last point before the
// land found by halving; nothing where that path meets no land within the
// step (or the field has no mask).
inline std::optional<Point2> coast_end(RegularGridField const& field, Point2 current, double step_length,
                                       bool forward) {
    if (!field.has_mask()) return std::nullopt;
    Vector2 v = field.direction_at(current);
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return std::nullopt;
    if (!forward) v = Vector2{-v.x, -v.y};
    auto at = [&](double t) { return Point2{current.x + v.x * t, current.y + v.y * t}; };
    auto on_land = [&](double t) {
        Point2 const q = at(t);
        return field.is_in_domain(q) && enters_masked_cell(field, q);
    };
    double water = 0.0;
    double land = on_land(0.5 * step_length) ? 0.5 * step_length : step_length;
    if (!on_land(land)) return std::nullopt;
    // 60 halvings bring the two within a double's precision of a step.
    for (int k = 0; k < 60; ++k) {
        double const middle = 0.5 * (water + land);
        if (middle == water || middle == land) break;
        (on_land(middle) ? land : water) = middle;
    }
    Point2 const q = at(water);
    if (water == 0.0 || !field.is_in_domain(q) || enters_masked_cell(field, q)) return std::nullopt;
    return q;
}

}  // namespace corvane::pass_rules
