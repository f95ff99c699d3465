#pragma once

// One pass of a growing streamline, for placement/streamline_growth.cpp only.
//
// Only key samples (every sampling step + 1-th sample) enter the
// triangulation. While a streamline is far from everything, key samples are
// held back and inserted later without computing their clearance; a checked
// insertion that comes too close falls back to the last held sample.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/predicates.h"
#include "placement/even_mode.h"
#include "placement/growing_end.h"
#include "placement/pass_rules.h"
#include "placement/streamline_placement.h"

namespace corvane {

namespace growth {

// Even mode: the share of the stop distance a closing ring keeps from other lines.
inline constexpr double closing_stop_fraction = 0.6;

inline int pending_budget_for(double clearance, double min_cavity_radius, int sampling_step) {
    double const budget = (clearance - min_cavity_radius) / static_cast<double>(std::max(1, sampling_step));
    return std::max(0, static_cast<int>(budget));
}

}  // namespace growth

// Everything one pass needs besides the engine itself.
// `Even` selects the even mode's rules at compile time, so that the classic
// passes run the very code they always ran.
template <bool Forward, bool Even>
struct StreamlinePlacement::Pass {
    StreamlinePlacement& engine;
    RegularGridField const& field;
    StreamlineIntegrator const& integrator;
    std::deque<Point2>& points;
    std::deque<VertexHandle>& vertices;
    int sampling_step;
    int pending_budget;

    // Where the pass stands after its last accepted sample.
    struct Trail {
        Point2 current;
        Point2 previous_start;  // the start of the step that led to `current`
        bool has_previous = false;
        long accepted = 0;
        // Even mode: the step direction at the last checked insertion. Held
        // samples are not in the triangulation, so nothing sees a line that
        // curls back onto them: round a centre, a line far from everything
        // otherwise winds many times through its held samples. A key sample
        // whose step has turned by more than a right angle since the last
        // check is checked, so a line sees itself at least once per turn.
        Vector2 checked_direction{0.0, 0.0};
    };

    // The samples since the last key sample and the key samples held back
    // since the last checked insertion.
    struct KeySampleCounts {
        int plain = 0;
        int held = 0;
    };

    DelaunayTriangulation& triangulation() { return engine.triangulation_; }
    std::deque<Point2>& pending() { return engine.pending_samples_; }
    std::vector<VertexHandle>& new_vertices() { return engine.new_vertices_; }

    void run() {
        engine.pending_samples_.clear();
        engine.new_vertices_.clear();
        if constexpr (Even) {
            engine.even_->closing_in = false;
            engine.even_->start_vertices.clear();
        }
        Trail trail = start();
        KeySampleCounts counts;
        for (;;) {
            Point2 const p = integrator.step(trail.current, field, Forward);
            if (rejects(trail, p)) {
                // Even mode: a line that has closed keeps its held samples,
                // which came round unchecked but cleanly, and ends on its
                // other end; falling back would open the ring again.
                if constexpr (Even)
                    if (pass_rules::closes_on_itself(engine.sample_count_, points, engine.even_->closing_samples,
                                                     engine.even_->closing_gap)) {
                        flush_pending(growth::growing_end<Forward>(vertices));
                        close_the_loop(true);
                        return;
                    }
                end_procedure();
                if constexpr (Even) {
                    if (pass_rules::leaves_domain(field, p) || pass_rules::enters_masked_cell(field, p))
                        reach_the_border(trail.current, p);
                    close_the_loop(false);
                }
                return;
            }
            Vector2 const direction = accept(trail, p);
            if (key_sample_ends_pass(counts, trail, direction)) {
                if constexpr (Even) close_the_loop(false);
                return;
            }
        }
    }

    // Even mode: the line's other end, where a line that comes round closes.
    Point2 other_end() const { return Forward ? points.back() : points.front(); }

    // Even mode: whether the growing end at g, stepping along `direction`,
    // is coming round to the line's other end: within d of it, heading at it
    // (it would pass within a quarter of d), and running on into the line's
    // own direction there, after at least 2 d of line. The line's vertices
    // near that end then do not stop it, so that a closed orbit closes
    // instead of stopping the stop distance short of its start.
    bool comes_round(Point2 g, Vector2 direction) const {
        if (points.size() < 3) return false;
        double const d = engine.separating_distance_;
        if (static_cast<double>(engine.sample_count_) * integrator.step_length() < 2.0 * d) return false;
        Point2 const e = other_end();
        Point2 const next = Forward ? points[points.size() - 2] : points[1];
        Vector2 const to_end = e - g, leaving = next - e;
        double const length = std::sqrt(squared_length(direction));
        if (!(length > 0.0) || squared_length(to_end) > d * d) return false;
        double const ahead = (direction.x * to_end.x + direction.y * to_end.y) / length;
        double const aside = std::abs(direction.x * to_end.y - direction.y * to_end.x) / length;
        return ahead > 0.0 && aside <= 0.25 * d && direction.x * leaving.x + direction.y * leaving.y > 0.0;
    }

    // Even mode: the line's vertices within 1.5 d of its other end, walked
    // from that end until one lies farther.
    void gather_start_vertices() {
        std::vector<VertexHandle>& near = engine.even_->start_vertices;
        if (!near.empty()) return;
        Point2 const e = other_end();
        double const reach = 1.5 * engine.separating_distance_;
        for (std::size_t k = 0; k < vertices.size(); ++k) {
            VertexHandle const u = Forward ? vertices[vertices.size() - 1 - k] : vertices[k];
            if (squared_length(u->point - e) > reach * reach) break;
            near.push_back(u);
        }
        std::sort(near.begin(), near.end(), std::less<VertexHandle>());
    }

    // Even mode: a line that closed, or came round and ended within a step
    // of its other end, ends on it, so that the ring is whole. The point is
    // drawn but not inserted: the other end's vertex is there already.
    void close_the_loop(bool closed) {
        if (!(closed || engine.even_->closing_in) || points.size() < 3) return;
        Point2 const e = other_end(), g = growth::growing_end<Forward>(points);
        if (pass_rules::distance(g, e) > engine.even_->closing_gap || (g.x == e.x && g.y == e.y)) return;
        // Not where the ends lie side by side: the join would turn sharply.
        Point2 const before = Forward ? points[1] : points[points.size() - 2];
        if (pass_rules::turns_sharply(g - before, e - g)) return;
        growth::push_growing<Forward>(points, e);
    }

    Trail start() const {
        Trail trail;
        trail.current = growth::growing_end<Forward>(points);
        // Even mode: the backward pass continues the line through the seed,
        // so its first step is judged against the forward pass's first one.
        if constexpr (Even && !Forward)
            if (points.size() >= 2) {
                trail.previous_start = points[points.size() - 2];
                trail.has_previous = true;
                trail.checked_direction = trail.current - trail.previous_start;
            }
        return trail;
    }

    // Whether the step from the trail's current sample to p ends the pass.
    bool rejects(Trail const& trail, Point2 p) const {
        using namespace pass_rules;
        // The first step of a line has no step before it to turn back on.
        return leaves_domain(field, p) || enters_masked_cell(field, p) || stalls(trail.current, p) ||
               closes_on_itself(engine.sample_count_, points,
                                Even ? engine.even_->closing_samples : classic_closing_samples,
                                Even ? engine.even_->closing_gap : classic_closing_gap) ||
               (trail.has_previous &&
                turns_back(trail.previous_start, p,
                           Even ? engine.even_->turn_back_distance : classic_turn_back_distance)) ||
               (Even && trail.has_previous && turns_sharply(trail.current - trail.previous_start, p - trail.current)) ||
               at_sample_cap(trail.accepted, engine.max_pass_samples_);
    }

    // p joins the line and becomes the trail's current sample; returns the
    // step that led to it.
    Vector2 accept(Trail& trail, Point2 p) {
        ++trail.accepted;
        growth::push_growing<Forward>(points, p);
        ++engine.sample_count_;
        Vector2 const direction = p - trail.current;
        if constexpr (Even)
            if (!trail.has_previous) trail.checked_direction = direction;
        trail.previous_start = trail.current;
        trail.has_previous = true;
        trail.current = p;
        return direction;
    }

    // The key-sample bookkeeping after the sample just accepted: a sample
    // between key samples only joins the line; a key sample is held back
    // while the budget allows (and, in even mode, the line has not curled),
    // else it goes in with a check. Returns true when the pass ends there
    // (too close).
    bool key_sample_ends_pass(KeySampleCounts& counts, Trail& trail, Vector2 direction) {
        bool const curled =
            Even && direction.x * trail.checked_direction.x + direction.y * trail.checked_direction.y < 0.0;
        if (counts.plain != sampling_step) {
            ++counts.plain;
            return false;
        }
        if (counts.held != pending_budget && !curled) {
            growth::push_growing<Forward>(pending(), trail.current);
            ++counts.held;
            counts.plain = 0;
            return false;
        }
        if constexpr (Even) {
            trail.checked_direction = direction;
            engine.even_->closing_in = comes_round(trail.current, direction);
            if (engine.even_->closing_in) gather_start_vertices();
        }
        bool const too_close = checked_insertion(trail.current);
        counts.plain = 0;
        counts.held = 0;
        return too_close;
    }

    // The smallest circle around v measures how close v came to something
    // only while the vertices along lines lie closer together than the stop
    // distance: a point half-way between two vertices of a neighbouring line
    // sits on no circle smaller than their spacing. The even mode stops lines
    // a little over half the separating distance, often less than that spacing, so it
    // also takes the distance to the nearest neighbouring vertex that is not
    // one of the line's own last few (which lie one spacing apart by nature).
    double clearance(VertexHandle v) const {
        if constexpr (!Even) return engine.vertex_clearance(v);
        double const spacing = static_cast<double>(sampling_step + 1) * integrator.step_length();
        std::size_t const own =
            std::min(vertices.size(), static_cast<std::size_t>(engine.stop_distance_ / spacing) + 2);
        // Sorted on first need: a small step makes the last few hundreds and
        // a vertex among densely sampled lines has thousands of neighbours,
        // and a search along the list for each of them took most of the time.
        std::vector<VertexHandle>& recent = engine.even_->recent_vertices;
        recent.clear();
        auto is_recent = [&](VertexHandle u) {
            if (recent.empty()) {
                for (std::size_t k = 0; k < own; ++k)
                    recent.push_back(Forward ? vertices[k] : vertices[vertices.size() - 1 - k]);
                std::sort(recent.begin(), recent.end(), std::less<VertexHandle>());
            }
            return std::binary_search(recent.begin(), recent.end(), u, std::less<VertexHandle>());
        };
        // Coming round to the line's other end, neither its vertices there
        // nor the circles through them count.
        std::vector<VertexHandle> const& start_vertices = engine.even_->start_vertices;
        bool const closing_in = engine.even_->closing_in;
        auto is_start = [&](VertexHandle u) {
            return closing_in &&
                   std::binary_search(start_vertices.begin(), start_vertices.end(), u, std::less<VertexHandle>());
        };
        FaceCirculator c = engine.triangulation_.faces_around(v);
        if (c.empty()) return engine.x_max_;
        // One turn round v for both: the smallest circle through v (of the
        // faces that count) and the nearest neighbour, each neighbour seen
        // once, as the vertex after v in the face before it.
        double smallest = HUGE_VAL;
        double nearest_squared = HUGE_VAL;
        FaceHandle const first = *c;
        FaceHandle f = first;
        do {
            int const i = f->index_of_vertex(v);
            VertexHandle const a = f->vertex(0), b = f->vertex(1), d = f->vertex(2);
            if (!closing_in || !(is_start(a) || is_start(b) || is_start(d)))
                smallest = std::min(smallest, circumradius_squared(a->point, b->point, d->point));
            VertexHandle const u = f->vertex(next_index(i));
            if (!engine.triangulation_.is_infinite(u)) {
                double const squared = squared_length(u->point - v->point);
                if (squared < nearest_squared && !is_recent(u) && !is_start(u)) nearest_squared = squared;
            }
            f = f->neighbor(next_index(i));
        } while (f != first);
        double const circles = std::min(2.0 * std::sqrt(smallest), engine.x_max_);
        return std::min(circles, std::sqrt(nearest_squared));
    }

    // Even mode: a line coming round to its other end may pass nearer other
    // lines, so that a ring whose neighbour pinches in beside its join closes.
    double stop_distance() const {
        if constexpr (Even)
            return engine.even_->closing_in ? growth::closing_stop_fraction * engine.stop_distance_
                                            : engine.stop_distance_;
        else return engine.stop_distance_;
    }

    // Read afresh before every insertion: a removal may have deleted the face
    // that was the hint before it.
    FaceHandle hint() { return growth::growing_end<Forward>(vertices)->face(); }

    // `created` tells whether the vertex is new. An existing vertex at the
    // same point belongs to something already placed and is never removed.
    VertexHandle insert(Point2 p, FaceHandle hint, bool& created) {
        std::size_t const before = triangulation().number_of_vertices();
        VertexHandle const v = triangulation().insert(p, hint);
        created = triangulation().number_of_vertices() != before;
        if constexpr (Even)
            if (created) engine.even_->created_vertices.push_back(v);
        return v;
    }

    // Takes back the last sampling period: the vertex v, when it is new (it
    // was the last vertex inserted), and the points since the vertex before,
    // keeping at least `keep` points.
    void take_back_period(VertexHandle v, bool created, std::size_t keep) {
        if (created) {
            triangulation().remove(v);
            if constexpr (Even) engine.even_->created_vertices.pop_back();
        }
        for (int k = 0; k <= sampling_step && points.size() > keep; ++k) growth::pop_growing<Forward>(points);
        engine.sample_count_ -= sampling_step + 1;
    }

    // Falls back to held samples while the vertex v is too close; leaves the
    // growing end of `points` on the sample finally tried, which it returns
    // through `tried`.
    double fall_back(VertexHandle& v, bool& created, double clearance, Point2& tried) {
        while (clearance <= stop_distance() && !pending().empty()) {
            take_back_period(v, created, 0);
            tried = growth::growing_end<Forward>(pending());
            growth::pop_growing<Forward>(pending());
            v = insert(tried, hint(), created);
            clearance = this->clearance(v);
        }
        return clearance;
    }

    // The held samples go in without a check, most recent first; then the new
    // vertices join the streamline's list in curve order, outermost last.
    //
    // Each is located from the vertex inserted just before it, `last` for the
    // first: one sampling period away, so the walk ends within a face or two.
    // The growing end of the streamline's list, the hint elsewhere, is the
    // far end of the run of held samples here, and walks from it crossed
    // ever more faces as the run went on. The walk ends in the same face
    // from any start; only a point exactly on an edge may be answered with
    // the edge's other face, which splits into the same triangles.
    void flush_pending(VertexHandle last) {
        while (!pending().empty()) {
            bool created;
            last = insert(growth::growing_end<Forward>(pending()), last->face(), created);
            new_vertices().push_back(last);
            growth::pop_growing<Forward>(pending());
        }
        for (auto it = new_vertices().rbegin(); it != new_vertices().rend(); ++it)
            growth::push_growing<Forward>(vertices, *it);
        new_vertices().clear();
    }

    // Returns true when the pass ends after this insertion (too close).
    bool checked_insertion(Point2& current) {
        bool created;
        VertexHandle v = insert(current, hint(), created);
        double clearance = fall_back(v, created, this->clearance(v), current);
        // Even mode: lines run on to the stop distance, and so may hold
        // samples back while they keep farther than that.
        pending_budget =
            growth::pending_budget_for(clearance, Even ? stop_distance() : engine.min_cavity_radius_, sampling_step);
        bool const too_close = clearance < stop_distance();
        // Even mode: with no held sample left to fall back on, a line that
        // came too close ends at its last vertex that did not, rather than up
        // to a sampling period nearer its neighbour.
        if (Even && too_close && vertices.size() > 1) {
            take_back_period(v, created, 1);
            return true;
        }
        new_vertices().push_back(v);
        flush_pending(v);
        return too_close;
    }

    // A rejected step: the most recent held sample is tried as the end; it
    // stays in the triangulation but is not recorded with the streamline.
    // Located from the growing end like every other sample: a walk from the
    // hull crossed the whole triangulation once per forward pass, a third of
    // all walking at the smallest distances, and ends in the same face.
    void end_procedure() {
        if (pending().empty()) return;
        Point2 tried = growth::growing_end<Forward>(pending());
        growth::pop_growing<Forward>(pending());
        bool created;
        VertexHandle v = insert(tried, hint(), created);
        fall_back(v, created, this->clearance(v), tried);
        flush_pending(v);
    }

    // A line that leaves the domain ends on its border (see border_end), and
    // one that runs onto land on the coast (coast_end), not when a fallback
    // moved the end away from `current`. The point is drawn but not
    // inserted: it lies within a step of the last vertex.
    void reach_the_border(Point2 current, Point2 outside) {
        if (points.empty()) return;
        Point2 const end = growth::growing_end<Forward>(points);
        if (end.x != current.x || end.y != current.y) return;
        std::optional<Point2> q = pass_rules::border_end(field, current, outside);
        if (!q) q = pass_rules::coast_end(field, current, integrator.step_length(), Forward);
        if (!q) return;
        // Not where the field turns sharply next to the border or the coast.
        if (points.size() >= 2) {
            Point2 const before = Forward ? points[1] : points[points.size() - 2];
            if (pass_rules::turns_sharply(current - before, *q - current)) return;
        }
        growth::push_growing<Forward>(points, *q);
    }
};

}  // namespace corvane
