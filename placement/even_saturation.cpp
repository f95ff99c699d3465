// The even mode's choice of the next seed.
//
// The classic queue only ever holds the cavities offered along the windows of
// the streamlines grown so far, and the pop that empties it ends the
// placement, even when the entry it took was still a live triangle. So holes
// no window offered are never seeded, and a vortex centred on the first seed
// gets a single streamline. Here the entry taken is used whenever it is live,
// and once the queue runs dry every face of the triangulation whose empty
// circle is large enough and centred in the domain is queued again; the
// placement ends only when that scan finds none.
//
// This ends on every field: each seed is the centre of an empty circle of at
// least the smallest cavity radius, so no two seeds lie closer than that, and
// only finitely many such points fit in the domain.
//
// A seed at the very centre of a cavity gives a stub where the cavity sits on
// a centre of the flow: the orbit through it is a tiny circle. So a line
// shorter than two separating distances is taken back and grown again from
// points part of the way towards the cavity's corners; the longest of them
// stays. Every candidate lies inside the cavity, and the saturation above
// still fills whatever hole the chosen line leaves, so the coverage holds.
// The argument for ending above holds for them too: an alternative seed lies
// at least 0.6 times the smallest cavity radius from every vertex placed
// before it, and the chosen line's seed stays in the triangulation.
//
// Taking a line back is only worth it while it is cheap. Removing a vertex
// fills the hole of its faces ear by ear, at a cost that grows as the square
// of its number of neighbours, and the neighbours of removed vertices gain
// the filled edges. A stub next to densely sampled lines (a small step round
// a closed orbit) has vertices of thousands of neighbours, and a closed
// orbit of hundreds of cocircular samples hands one fan on from vertex to
// vertex, so taking either back cost the cube of its size: minutes for one
// small field. So a line is taken back only while its vertices have at most
// `take_back_neighbours` neighbours in all; otherwise it stays as it is, the
// stub its cavity gave, and the saturation fills what it leaves as for any
// other line. Every vertex has at least three neighbours, so this also
// bounds the line's number of vertices. At the usual steps a stub has at
// most a few dozen vertices of about six neighbours each and is taken back
// as before.

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/predicates.h"
#include "placement/streamline_placement.h"

namespace corvane {

namespace {

// A line shorter than this many separating distances counts as a stub.
constexpr double stub_length = 2.0;
// How far from the cavity's centre towards a corner an alternative seed lies,
// as a fraction of the way: at 0.4 the orbit round a centre that sits at the
// cavity's centre measures 2.5 radii, more than two separating distances,
// and keeps 0.6 radii from the lines beyond it.
constexpr double alternative_fraction = 0.4;
// The most neighbours, counted over all its vertices, of a line that may be
// taken back: on the densely sampled fields that needed the bound, taking
// such a line back took under ten milliseconds.
constexpr std::size_t take_back_neighbours = 1024;

double arc_length(std::deque<Point2> const& points) {
    double length = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k) length += std::sqrt(squared_length(points[k] - points[k - 1]));
    return length;
}

}  // namespace

bool StreamlinePlacement::cheap_to_take_back() const {
    std::size_t neighbours = 0;
    for (VertexHandle const v : created_vertices_) {
        FaceCirculator c = triangulation_.faces_around(v);
        if (c.empty()) continue;
        FaceCirculator const start = c;
        do {
            if (++neighbours > take_back_neighbours) return false;
            ++c;
        } while (!(c == start));
    }
    return true;
}

bool StreamlinePlacement::pop_next_even_seed() {
    for (;;) {
        while (!cavity_queue_.empty()) {
            std::pop_heap(cavity_queue_.begin(), cavity_queue_.end(), cavity_less);
            Cavity const e = cavity_queue_.back();
            cavity_queue_.pop_back();
            FaceHandle f = nullptr;
            if (!triangulation_.find_face(e.vertex_a, e.vertex_b, e.vertex_c, f)) continue;
            biggest_cavity_ = e;
            seed_ = e.centre;
            seed_face_ = f;
            return true;
        }
        if (!queue_every_cavity()) return false;
    }
}

// True when it queued anything.
bool StreamlinePlacement::queue_every_cavity() {
    for (FaceHandle const f : triangulation_.finite_faces()) {
        Point2 const a = f->vertex(0)->point, b = f->vertex(1)->point, c = f->vertex(2)->point;
        if (!(circumradius_squared(a, b, c) >= min_cavity_radius_ * min_cavity_radius_)) continue;
        Point2 const centre = circumcentre(a, b, c);
        // The domain test of the field, on the engine's copy of its box.
        if (!(centre.x >= x_min_ && centre.x <= x_max_ && centre.y >= y_min_ && centre.y <= y_max_)) continue;
        cavity_queue_.push_back(
            {f->vertex(0), f->vertex(1), f->vertex(2), centre, std::sqrt(squared_length(a - centre))});
    }
    std::make_heap(cavity_queue_.begin(), cavity_queue_.end(), cavity_less);
    return !cavity_queue_.empty();
}

void StreamlinePlacement::undo_growing_streamline(std::deque<Point2>& streamline_points,
                                                  std::deque<VertexHandle>& streamline_vertices) {
    for (auto it = created_vertices_.rbegin(); it != created_vertices_.rend(); ++it) triangulation_.remove(*it);
    created_vertices_.clear();
    streamline_points.clear();
    streamline_vertices.clear();
}

void StreamlinePlacement::grow_even_streamline(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                               std::deque<Point2>& streamline_points,
                                               std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    auto grow = [&](Point2 seed, FaceHandle hint) {
        created_vertices_.clear();
        seed_ = seed;
        seed_face_ = hint;
        grow_forward(field, integrator, streamline_points, seed_, streamline_vertices, sampling_step);
        grow_backward(field, integrator, streamline_points, streamline_vertices, sampling_step);
        return arc_length(streamline_points);
    };
    Point2 const centre = seed_;
    double const enough = stub_length * separating_distance_;
    double best_length = grow(centre, seed_face_);
    if (best_length >= enough || !cheap_to_take_back()) return;

    // Towards the corners of the popped cavity; the first seed has none, and
    // takes three directions a third of a turn apart at one separating distance.
    std::array<Point2, 3> corners;
    bool const from_cavity = biggest_cavity_.vertex_a != nullptr;
    if (from_cavity) {
        corners = {biggest_cavity_.vertex_a->point, biggest_cavity_.vertex_b->point, biggest_cavity_.vertex_c->point};
    } else {
        double const r = separating_distance_, h = 0.8660254037844386 * r;
        corners = {{{centre.x + r, centre.y}, {centre.x - 0.5 * r, centre.y + h}, {centre.x - 0.5 * r, centre.y - h}}};
    }
    // A face next to the cavity, read afresh: taking a line back deletes faces.
    auto near = [&]() -> FaceHandle { return from_cavity ? biggest_cavity_.vertex_a->face() : nullptr; };
    Point2 best = centre;
    Point2 last = centre;
    for (Point2 const corner : corners) {
        Point2 const candidate{centre.x + (corner.x - centre.x) * alternative_fraction,
                               centre.y + (corner.y - centre.y) * alternative_fraction};
        if (!field.is_in_domain(candidate)) continue;
        undo_growing_streamline(streamline_points, streamline_vertices);
        double const length = grow(candidate, near());
        last = candidate;
        if (length > best_length) {
            best_length = length;
            best = candidate;
        }
        // Too dear to take back: the line grown last stays, even when an
        // earlier one was longer.
        if (length >= enough || !cheap_to_take_back()) return;
    }
    if (best.x == last.x && best.y == last.y) return;
    undo_growing_streamline(streamline_points, streamline_vertices);
    grow(best, near());
}

}  // namespace corvane
