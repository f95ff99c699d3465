// Growing one streamline: a forward pass along the field and a backward pass
// against it, from the same seed.
//
// Only key samples (every sampling step + 1-th sample) enter the
// triangulation. While a streamline is far from everything, key samples are
// held back and inserted later without computing their clearance; a checked
// insertion that comes too close falls back to the last held sample.
//
// The growing end of the working lists is their front in the forward pass and
// their back in the backward pass.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/predicates.h"
#include "placement/even_mode.h"
#include "placement/pass_rules.h"

namespace corvane {

using namespace pass_rules;

namespace {

template <bool Forward, class T>
T& growing_end(std::deque<T>& list) {
    if constexpr (Forward) return list.front();
    else return list.back();
}

template <bool Forward, class T>
void push_growing(std::deque<T>& list, T const& value) {
    if constexpr (Forward) list.push_front(value);
    else list.push_back(value);
}

template <bool Forward, class T>
void pop_growing(std::deque<T>& list) {
    if constexpr (Forward) list.pop_front();
    else list.pop_back();
}

int pending_budget_for(double clearance, double min_cavity_radius, int sampling_step) {
    double const budget = (clearance - min_cavity_radius) / static_cast<double>(std::max(1, sampling_step));
    return std::max(0, static_cast<int>(budget));
}

}  // namespace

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

    DelaunayTriangulation& triangulation() { return engine.triangulation_; }
    std::deque<Point2>& pending() { return engine.pending_samples_; }
    std::vector<VertexHandle>& new_vertices() { return engine.new_vertices_; }

    // The smallest circle around v measures how close v came to something
    // only while the vertices along lines lie closer together than the stop
    // distance: a point half-way between two vertices of a neighbouring line
    // sits on no circle smaller than their spacing. The even mode stops lines
    // at half the separating distance, often less than that spacing, so it
    // also takes the distance to the nearest neighbouring vertex that is not
    // one of the line's own last few (which lie one spacing apart by nature).
    double clearance(VertexHandle v) const {
        double const circles = engine.vertex_clearance(v);
        if constexpr (!Even) return circles;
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
        double nearest = circles;
        FaceCirculator c = engine.triangulation_.faces_around(v);
        if (c.empty()) return nearest;
        FaceCirculator const start = c;
        do {
            FaceHandle const f = *c;
            for (int i = 0; i < 3; ++i) {
                VertexHandle const u = f->vertex(i);
                if (u == v || engine.triangulation_.is_infinite(u)) continue;
                double const d = distance(u->point, v->point);
                if (d < nearest && !is_recent(u)) nearest = d;
            }
            ++c;
        } while (!(c == start));
        return nearest;
    }

    double stop_distance() const {
        if constexpr (Even) return engine.stop_distance_;
        else return engine.separating_distance_;
    }

    // Read afresh before every insertion: a removal may have deleted the face
    // that was the hint before it.
    FaceHandle hint() { return growing_end<Forward>(vertices)->face(); }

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
        for (int k = 0; k <= sampling_step && points.size() > keep; ++k) pop_growing<Forward>(points);
        engine.sample_count_ -= sampling_step + 1;
    }

    // Falls back to held samples while the vertex v is too close; leaves the
    // growing end of `points` on the sample finally tried, which it returns
    // through `tried`.
    double fall_back(VertexHandle& v, bool& created, double clearance, Point2& tried) {
        while (clearance <= stop_distance() && !pending().empty()) {
            take_back_period(v, created, 0);
            tried = growing_end<Forward>(pending());
            pop_growing<Forward>(pending());
            v = insert(tried, hint(), created);
            clearance = this->clearance(v);
        }
        return clearance;
    }

    // The held samples go in without a check, most recent first; then the new
    // vertices join the streamline's list in curve order, outermost last.
    void flush_pending() {
        while (!pending().empty()) {
            bool created;
            new_vertices().push_back(insert(growing_end<Forward>(pending()), hint(), created));
            pop_growing<Forward>(pending());
        }
        for (auto it = new_vertices().rbegin(); it != new_vertices().rend(); ++it) push_growing<Forward>(vertices, *it);
        new_vertices().clear();
    }

    // Returns true when the pass ends after this insertion (too close).
    bool checked_insertion(Point2& current) {
        bool created;
        VertexHandle v = insert(current, hint(), created);
        double clearance = fall_back(v, created, this->clearance(v), current);
        pending_budget = pending_budget_for(clearance, engine.min_cavity_radius_, sampling_step);
        bool const too_close = clearance < stop_distance();
        // Even mode: with no held sample left to fall back on, a line that
        // came too close ends at its last vertex that did not, rather than up
        // to a sampling period nearer its neighbour.
        if (Even && too_close && vertices.size() > 1) {
            take_back_period(v, created, 1);
            return true;
        }
        new_vertices().push_back(v);
        flush_pending();
        return too_close;
    }

    // A rejected step: the most recent held sample is tried as the end; it
    // stays in the triangulation but is not recorded with the streamline.
    void end_procedure() {
        if (pending().empty()) return;
        Point2 tried = growing_end<Forward>(pending());
        pop_growing<Forward>(pending());
        bool created;
        VertexHandle v = insert(tried, Forward ? nullptr : hint(), created);
        fall_back(v, created, this->clearance(v), tried);
        flush_pending();
    }

    // A line that leaves the domain ends on its border (see border_end), not
    // when a fallback moved the end away from `current`. The point is drawn
    // but not inserted: it lies within a step of the last vertex.
    void reach_the_border(Point2 current, Point2 outside) {
        if (points.empty()) return;
        Point2 const end = growing_end<Forward>(points);
        if (end.x != current.x || end.y != current.y) return;
        if (std::optional<Point2> const q = border_end(field, current, outside)) push_growing<Forward>(points, *q);
    }

    void run() {
        engine.pending_samples_.clear();
        engine.new_vertices_.clear();
        int plain_count = 0;
        int held_count = 0;
        Point2 current = growing_end<Forward>(points);
        Point2 previous_start;
        bool has_previous = false;
        long accepted = 0;
        // Even mode: the step direction at the last checked insertion. Held
        // samples are not in the triangulation, so nothing sees a line that
        // curls back onto them: round a centre, a line far from everything
        // otherwise winds many times through its held samples. A key sample
        // whose step has turned by more than a right angle since the last
        // check is checked, so a line sees itself at least once per turn.
        Vector2 checked_direction{0.0, 0.0};
        // Even mode: the backward pass continues the line through the seed,
        // so its first step is judged against the forward pass's first one.
        if constexpr (Even && !Forward)
            if (points.size() >= 2) {
                previous_start = points[points.size() - 2];
                has_previous = true;
                checked_direction = current - previous_start;
            }
        for (;;) {
            Point2 const p = integrator.step(current, field, Forward);
            // The first step of a line has no step before it to turn back on.
            bool const rejected =
                leaves_domain(field, p) || enters_masked_cell(field, p) || stalls(current, p) ||
                closes_on_itself(engine.sample_count_, points,
                                 Even ? engine.even_->closing_samples : classic_closing_samples,
                                 Even ? engine.even_->closing_gap : classic_closing_gap) ||
                (has_previous &&
                 turns_back(previous_start, p, Even ? engine.even_->turn_back_distance : classic_turn_back_distance)) ||
                (Even && has_previous && turns_sharply(current - previous_start, p - current)) ||
                at_sample_cap(accepted, engine.max_pass_samples_);
            if (rejected) {
                end_procedure();
                if constexpr (Even)
                    if (leaves_domain(field, p)) reach_the_border(current, p);
                return;
            }
            ++accepted;
            push_growing<Forward>(points, p);
            ++engine.sample_count_;
            Vector2 const direction = p - current;
            if constexpr (Even)
                if (!has_previous) checked_direction = direction;
            previous_start = current;
            has_previous = true;
            current = p;
            bool const curled = Even && direction.x * checked_direction.x + direction.y * checked_direction.y < 0.0;
            if (plain_count != sampling_step) {
                ++plain_count;
            } else if (held_count != pending_budget && !curled) {
                push_growing<Forward>(pending(), p);
                ++held_count;
                plain_count = 0;
            } else {
                if constexpr (Even) checked_direction = direction;
                bool const too_close = checked_insertion(current);
                plain_count = 0;
                held_count = 0;
                if (too_close) return;
            }
        }
    }
};

double StreamlinePlacement::vertex_clearance(VertexHandle v) const {
    double m = x_max_;
    FaceCirculator c = triangulation_.faces_around(v);
    if (c.empty()) return m;
    FaceCirculator const start = c;
    do {
        FaceHandle const f = *c;
        double const diameter =
            2.0 * std::sqrt(circumradius_squared(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point));
        if (diameter < m) m = diameter;
        ++c;
    } while (!(c == start));
    return m;
}

void StreamlinePlacement::grow_forward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                       std::deque<Point2>& streamline_points, Point2 seed,
                                       std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    // Located from the face of the cavity it came from, not from the hull: a
    // walk from the hull crosses the whole triangulation, and with hundreds of
    // thousands of short streamlines (the smallest separating distance) those
    // walks took nearly all of the time. The seed is the circumcentre of that
    // face, so the walk ends within a few faces; only for a seed exactly on an
    // edge may it answer the other face of that edge, which is as valid. The
    // face is only taken right after the pop that found it alive.
    bool const popped_seed = seed.x == seed_.x && seed.y == seed_.y;
    std::size_t const vertices_before = triangulation_.number_of_vertices();
    VertexHandle const v = triangulation_.insert(seed, popped_seed ? seed_face_ : nullptr);
    seed_face_ = nullptr;
    if (mode_ == PlacementMode::even && triangulation_.number_of_vertices() != vertices_before)
        even_->created_vertices.push_back(v);
    int const budget = pending_budget_for(vertex_clearance(v), min_cavity_radius_, sampling_step);
    streamline_vertices.push_front(v);
    streamline_points.push_front(seed);
    sample_count_ = 1;
    if (mode_ == PlacementMode::even)
        Pass<true, true>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, budget}.run();
    else
        Pass<true, false>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, budget}
            .run();
}

void StreamlinePlacement::grow_backward(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                        std::deque<Point2>& streamline_points,
                                        std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    // The seed is inserted again: the triangulation answers its existing
    // vertex, which so stands twice in a row in the list.
    VertexHandle const v = triangulation_.insert(streamline_points.back(), streamline_vertices.back()->face());
    streamline_vertices.push_back(v);
    ++sample_count_;
    if (mode_ == PlacementMode::even)
        Pass<false, true>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, 0}.run();
    else Pass<false, false>{*this, field, integrator, streamline_points, streamline_vertices, sampling_step, 0}.run();
}

}  // namespace corvane
