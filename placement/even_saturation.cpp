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
// The circumcentres are not the only places where an empty circle can be
// wide: the largest empty circle centred in the domain is centred at a
// circumcentre inside it, where a Voronoi edge (the points equally far from
// the two ends of a triangulation edge, and farther from every other vertex)
// crosses the border, or at a corner of the domain. Near the border the
// circumcentres often lie outside, between the border and the frame, so the
// scan also queues the border crossings and the corners. The frame's vertices
// lie a separating distance outside the domain, so a circle centred on the
// border that is wider than that distance holds no sample either.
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
#include "placement/even_mode.h"
#include "placement/pass_rules.h"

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
// Seeds beside a line lie a separating distance from it, every this many
// separating distances along it, and are taken where nothing lies nearer
// than this many separating distances: a curving line comes a little nearer
// its seeds on its inner side.
constexpr double side_seed_spacing = 0.5;
constexpr double side_seed_clearance = 0.9;
// A side seed that finds another line nearer than that, but at least this
// many separating distances away, lies in a gap of 1.45 to 1.9 separating
// distances, where the lines on either side leave a band too wide for ideal
// spacing; a seed half-way across it is taken, later, where it keeps this
// clearance.
constexpr double gap_least_clearance = 0.45;
constexpr double gap_seed_clearance = 0.7;
// A line's ends are cut back to where it keeps this many separating
// distances from other lines.
constexpr double trim_clearance = 0.6;
// A seed beside a line or across a gap whose line, followed along the field
// without inserting it, would measure less than this many separating
// distances is passed over (see seed_gives_stub).
constexpr double probe_least_length = 1.5;
// Cavities at least this many separating distances in radius are seeded
// before the seeds beside lines.
constexpr double wide_hole = 2.0;
constexpr double widest_fan = 128.0;

double arc_length(std::deque<Point2> const& points) {
    double length = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k) length += std::sqrt(squared_length(points[k] - points[k - 1]));
    return length;
}

}  // namespace

bool StreamlinePlacement::EvenMode::cheap_to_take_back() const {
    std::size_t neighbours = 0;
    for (VertexHandle const v : created_vertices) {
        FaceCirculator c = engine.triangulation_.faces_around(v);
        if (c.empty()) continue;
        FaceCirculator const start = c;
        do {
            if (++neighbours > take_back_neighbours) return false;
            ++c;
        } while (!(c == start));
    }
    return true;
}

namespace {

// The squared distance from a point, `offset` from a piece's start, to the
// piece `along` from there: only for a piece no longer than `longest` whose
// inside the point's foot falls on; infinite otherwise.
double squared_distance_to_piece(Vector2 offset, Vector2 along, double longest) {
    double const length_squared = squared_length(along);
    double const t = (offset.x * along.x + offset.y * along.y) / length_squared;
    if (!(length_squared <= longest * longest && t > 0.0 && t < 1.0)) return HUGE_VAL;
    return squared_length(Vector2{offset.x - along.x * t, offset.y - along.y * t});
}

}  // namespace

// The distance from q to its nearest vertex, to which it moves v. From any
// vertex, a neighbour nearer to q exists unless that vertex is the nearest: a
// walk that keeps moving to a nearer neighbour ends there. The walk stops
// early once it is within `enough` of q, with the distance so far.
double StreamlinePlacement::EvenMode::clearance_at(Point2 q, VertexHandle& v, double enough) const {
    double best = squared_length(v->point - q);
    for (bool moved = true; moved && best >= enough * enough;) {
        moved = false;
        FaceCirculator c = engine.triangulation_.faces_around(v);
        if (c.empty()) break;
        // Each neighbour once, as the vertex after v in the face before it.
        FaceHandle const first = *c;
        FaceHandle f = first;
        VertexHandle nearer = v;
        do {
            int const i = next_index(f->index_of_vertex(v));
            VertexHandle const u = f->vertex(i);
            if (!engine.triangulation_.is_infinite(u)) {
                double const d = squared_length(u->point - q);
                if (d < best) {
                    best = d;
                    nearer = u;
                }
            }
            f = f->neighbor(i);
        } while (f != first);
        moved = nearer != v;
        v = nearer;
    }
    return std::sqrt(best);
}

// The same, measured to the lines through the nearest vertex rather than to
// the vertex: the distance to the pieces between it and its neighbours no
// farther than a line's vertices lie apart.
double StreamlinePlacement::EvenMode::line_clearance_at(Point2 q, VertexHandle& v, double enough) const {
    double const vertex = clearance_at(q, v, enough);
    if (vertex < enough) return vertex;
    double const piece = 1.5 * key_spacing;
    FaceCirculator c = engine.triangulation_.faces_around(v);
    if (c.empty()) return vertex;
    double nearest = vertex * vertex;
    FaceHandle const first = *c;
    FaceHandle f = first;
    Vector2 const to_q = q - v->point;
    do {
        int const i = next_index(f->index_of_vertex(v));
        VertexHandle const u = f->vertex(i);
        if (!engine.triangulation_.is_infinite(u)) {
            nearest = std::min(nearest, squared_distance_to_piece(to_q, u->point - v->point, piece));
        }
        f = f->neighbor(i);
    } while (f != first);
    return std::sqrt(nearest);
}

void StreamlinePlacement::EvenMode::queue_side_seeds(RegularGridField const& field,
                                                     std::deque<VertexHandle> const& streamline_vertices) {
    double const d = engine.separating_distance_;
    std::size_t const n = streamline_vertices.size();
    if (n < 3) return;
    // About every half separating distance along the line, from the mean
    // distance between its vertices (the seed's stands twice in the list).
    double length_along = 0.0;
    for (std::size_t k = 1; k < n; ++k)
        length_along += std::sqrt(squared_length(streamline_vertices[k]->point - streamline_vertices[k - 1]->point));
    double const spacing = length_along / static_cast<double>(n - 2);
    std::size_t const every =
        std::max<std::size_t>(1, spacing > 0.0 ? static_cast<std::size_t>(side_seed_spacing * d / spacing) : 1);
    for (std::size_t k = 1; k + 1 < n; k += every) {
        Point2 const p = streamline_vertices[k]->point;
        Vector2 const tangent = streamline_vertices[k + 1]->point - streamline_vertices[k - 1]->point;
        double const length = std::sqrt(squared_length(tangent));
        if (!(length > 0.0)) continue;
        Vector2 const normal{-tangent.y / length * d, tangent.x / length * d};
        for (Point2 const q : {Point2{p.x + normal.x, p.y + normal.y}, Point2{p.x - normal.x, p.y - normal.y}})
            if (field.is_in_domain(q) && !field.is_in_masked_cell(q)) side_seeds.push_back({q, streamline_vertices[k]});
    }
}

// Pops the largest live cavity of at least `radius`; false when none is left
// that wide.
bool StreamlinePlacement::EvenMode::pop_cavity(double radius) {
    while (!engine.cavity_queue_.empty() && engine.cavity_queue_.front().radius >= radius) {
        std::pop_heap(engine.cavity_queue_.begin(), engine.cavity_queue_.end(), cavity_less);
        Cavity const e = engine.cavity_queue_.back();
        engine.cavity_queue_.pop_back();
        FaceHandle f = nullptr;
        if (!engine.triangulation_.find_face(e.vertex_a, e.vertex_b, e.vertex_c, f)) continue;
        // A border circle is bounded by more than the one face it was
        // found from: measure it again.
        VertexHandle start = e.vertex_a;
        if (e.on_border && clearance_at(e.centre, start) < engine.min_cavity_radius_) continue;
        engine.biggest_cavity_ = e;
        from_side_seed = false;
        engine.seed_ = e.centre;
        engine.seed_face_ = f;
        return true;
    }
    return false;
}

bool StreamlinePlacement::EvenMode::pop_side_seed() {
    while (!side_seeds.empty()) {
        SideSeed const s = side_seeds.front();
        side_seeds.pop_front();
        VertexHandle nearest = s.beside;
        double const needed = side_seed_clearance * engine.separating_distance_;
        // To the nearest vertex rather than the lines (as the seeds across
        // gaps are): measured to the lines, side seeds failed often enough at
        // small distances that the cavities seeded the rest, at 2.4 times the
        // placement's time, for the same figures of the result.
        double clearance = clearance_at(s.point, nearest, needed);
        double const d = engine.separating_distance_;
        if (clearance < needed) {
            // The walk stopped at the first vertex near enough, which is no
            // nearer than the nearest: where that one may still leave a gap,
            // measure to the nearest.
            if (clearance >= gap_least_clearance * d) clearance = clearance_at(s.point, nearest);
            if (clearance >= gap_least_clearance * d) {
                Point2 const p = s.beside->point;
                double const across = 0.5 * (d + clearance) / d;
                gap_seeds.push_back({{p.x + (s.point.x - p.x) * across, p.y + (s.point.y - p.y) * across}, s.beside});
            }
            continue;
        }
        engine.biggest_cavity_ = Cavity{nullptr, nullptr, nullptr, s.point, clearance};
        engine.seed_ = s.point;
        engine.seed_face_ = nearest->face();
        from_side_seed = true;
        return true;
    }
    return false;
}

bool StreamlinePlacement::EvenMode::pop_gap_seed() {
    while (!gap_seeds.empty()) {
        SideSeed const s = gap_seeds.front();
        gap_seeds.pop_front();
        VertexHandle nearest = s.beside;
        double const needed = gap_seed_clearance * engine.separating_distance_;
        double const clearance = line_clearance_at(s.point, nearest, needed);
        if (clearance < needed) continue;
        engine.biggest_cavity_ = Cavity{nullptr, nullptr, nullptr, s.point, clearance};
        engine.seed_ = s.point;
        engine.seed_face_ = nearest->face();
        from_side_seed = true;
        return true;
    }
    return false;
}

// A seed beside a line or across a gap often gives a stub: where the gap
// narrows again within a separating distance either way, or next to a
// centre of the flow, where the orbit turns by more than the sharpest turn
// a line may take within a step or two (next to a focus every seed of the
// rings round it gave one, each grown and taken back in turn, at a cost
// that grows with the neighbours of its vertices). So the way a line from
// the seed would take is followed along the field first, with no sample
// inserted, each way until it comes within the stop distance of a line
// (looked at every half separating distance), turns sharply, stalls or
// leaves the domain; a seed whose ways add up to less than
// `probe_least_length` separating distances is passed over.
bool StreamlinePlacement::EvenMode::seed_gives_stub(RegularGridField const& field,
                                                    StreamlineIntegrator const& integrator) const {
    double const d = engine.separating_distance_, h = integrator.step_length();
    auto const steps = std::max(1, static_cast<int>(std::ceil(0.5 * d / h)));
    double const enough = probe_least_length * d;
    // A finite corner of the seed's face, where the clearances' walks start:
    // a seed next to the frame may have a face on the hull.
    VertexHandle start = engine.seed_face_->vertex(0);
    for (int i = 1; i < 3 && engine.triangulation_.is_infinite(start); ++i) start = engine.seed_face_->vertex(i);
    double reach = 0.0;
    for (bool const forward : {true, false}) {
        VertexHandle near = start;
        Point2 p = engine.seed_;
        Vector2 previous{0.0, 0.0};
        bool ends = false;
        for (double way = 0.0; !ends;) {
            for (int k = 0; k < steps && !ends; ++k) {
                Point2 const q = integrator.step(p, field, forward);
                Vector2 const step = q - p;
                ends = !field.is_in_domain(q) || field.is_in_masked_cell(q) || pass_rules::stalls(p, q) ||
                       (k + way > 0.0 && pass_rules::turns_sharply(previous, step));
                if (ends) break;
                previous = step;
                p = q;
                way += h;
            }
            if (!ends && line_clearance_at(p, near, engine.stop_distance_) < engine.stop_distance_) {
                way = std::max(0.0, way - 0.5 * d);
                ends = true;
            }
            if (reach + way >= enough) return false;
            if (ends) reach += way;
        }
    }
    return reach < enough;
}

// Wide holes first, then the seeds beside the lines, so that lines follow
// each other a separating distance apart, then the cavities that are left,
// then the seeds across gaps. Those fill the bands that lines stopping at
// each other leave; lines that run through others (a caller's stop distance
// below the mode's own) keep their seeds a whole separating distance away.
// A seed beside a line with nothing beyond it grows a line whose growing
// end, next to the line and facing empty space, has a fan of neighbours that
// reaches along that line as far as the space does, and inserting each
// sample costs the whole fan: with a vertex every 0.1 units, four times the
// whole placement's time. So holes wider than `widest_fan` vertex spacings
// (and 2 d) are seeded first; at the usual spacing of 2 units only the first
// few lines' holes are that wide.
bool StreamlinePlacement::EvenMode::pop_next_seed() {
    for (;;) {
        double const wide = std::max(wide_hole * engine.separating_distance_, widest_fan * key_spacing);
        bool const seeds_gaps =
            engine.stop_distance_ >= default_stop_distance(PlacementMode::even, engine.separating_distance_);
        if (pop_cavity(wide) || pop_side_seed() || pop_cavity(0.0) || (seeds_gaps && pop_gap_seed())) return true;
        if (!queue_every_cavity()) return false;
    }
}

// Queues the points where the segment from `from` to `to`, a piece of the
// Voronoi edge of `site` and another vertex, crosses the domain's border,
// with their distance to `site`.
void StreamlinePlacement::EvenMode::queue_border_crossings(FaceHandle f, Point2 from, Point2 to, Point2 site) {
    auto crossing = [&](double a, double b, double border) {
        return (a < border) != (b < border) && a != b ? (border - a) / (b - a) : -1.0;
    };
    auto queue = [&](Point2 q) {
        double const radius = std::sqrt(squared_length(q - site));
        if (radius >= engine.min_cavity_radius_)
            engine.cavity_queue_.push_back({f->vertex(0), f->vertex(1), f->vertex(2), q, radius, true});
    };
    for (double const x : {engine.x_min_, engine.x_max_}) {
        double const t = crossing(from.x, to.x, x);
        double const y = from.y + (to.y - from.y) * t;
        if (t >= 0.0 && y >= engine.y_min_ && y <= engine.y_max_) queue({x, y});
    }
    for (double const y : {engine.y_min_, engine.y_max_}) {
        double const t = crossing(from.y, to.y, y);
        double const x = from.x + (to.x - from.x) * t;
        if (t >= 0.0 && x >= engine.x_min_ && x <= engine.x_max_) queue({x, y});
    }
}

// True when it queued anything.
//
// A circle centred where a Voronoi edge crosses the border passes through
// the edge's two ends and lies within the union of the circumcircles of the
// edge's two faces, so one of those faces is at least as wide: only the edges
// of faces of at least the smallest cavity radius need a look, and after the
// first few streamlines these are few.
bool StreamlinePlacement::EvenMode::queue_every_cavity() {
    double const wide = engine.min_cavity_radius_ * engine.min_cavity_radius_;
    auto is_wide = [&](FaceHandle f) {
        return !engine.triangulation_.is_infinite(f) &&
               circumradius_squared(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point) >= wide;
    };
    auto centre_of = [](FaceHandle f) {
        return circumcentre(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point);
    };
    // Far enough that a Voronoi ray from inside the frame has left the domain.
    double const far =
        4.0 * (engine.x_max_ - engine.x_min_ + engine.y_max_ - engine.y_min_ + engine.separating_distance_);
    for (FaceHandle const f : engine.triangulation_.finite_faces()) {
        if (!is_wide(f)) continue;
        Point2 const centre = centre_of(f);
        // The domain test of the field, on the engine's copy of its box.
        if (centre.x >= engine.x_min_ && centre.x <= engine.x_max_ && centre.y >= engine.y_min_ &&
            centre.y <= engine.y_max_)
            engine.cavity_queue_.push_back({f->vertex(0), f->vertex(1), f->vertex(2), centre,
                                            std::sqrt(squared_length(f->vertex(0)->point - centre))});
        for (int i = 0; i < 3; ++i) {
            FaceHandle const g = f->neighbor(i);
            Point2 const u = f->vertex(next_index(i))->point;
            Point2 to;
            if (engine.triangulation_.is_infinite(g)) {
                // The hull edge's Voronoi ray points away from f's third vertex.
                Point2 const v = f->vertex(prev_index(i))->point, w = f->vertex(i)->point;
                Vector2 n{v.y - u.y, u.x - v.x};
                if (n.x * (w.x - u.x) + n.y * (w.y - u.y) > 0.0) n = {-n.x, -n.y};
                double const scale = far / std::sqrt(squared_length(n));
                to = {centre.x + n.x * scale, centre.y + n.y * scale};
            } else {
                to = centre_of(g);
                // An edge between two wide faces once, from the end of its
                // Voronoi edge that comes first by position: an order that
                // does not depend on where the faces lie in memory.
                if (is_wide(g) && !(centre.x < to.x || (centre.x == to.x && centre.y < to.y))) continue;
            }
            queue_border_crossings(f, centre, to, u);
        }
    }
    // The corners, from the frame's corner vertex next to each.
    Point2 const corners[4] = {{engine.x_min_, engine.y_min_},
                               {engine.x_min_, engine.y_max_},
                               {engine.x_max_, engine.y_min_},
                               {engine.x_max_, engine.y_max_}};
    for (std::size_t k = 0; k < 4; ++k) {
        VertexHandle nearest = engine.frame_corners_[k];
        double const radius = clearance_at(corners[k], nearest);
        if (radius < engine.min_cavity_radius_) continue;
        FaceCirculator c = engine.triangulation_.faces_around(nearest);
        while (engine.triangulation_.is_infinite(*c)) ++c;  // every vertex has a finite face
        FaceHandle const f = *c;
        engine.cavity_queue_.push_back({f->vertex(0), f->vertex(1), f->vertex(2), corners[k], radius, true});
    }
    std::make_heap(engine.cavity_queue_.begin(), engine.cavity_queue_.end(), cavity_less);
    return !engine.cavity_queue_.empty();
}

void StreamlinePlacement::EvenMode::undo_growing_streamline(std::deque<Point2>& streamline_points,
                                                            std::deque<VertexHandle>& streamline_vertices) {
    for (auto it = created_vertices.rbegin(); it != created_vertices.rend(); ++it) engine.triangulation_.remove(*it);
    created_vertices.clear();
    streamline_points.clear();
    streamline_vertices.clear();
}

void StreamlinePlacement::EvenMode::grow_streamline(RegularGridField const& field,
                                                    StreamlineIntegrator const& integrator,
                                                    std::deque<Point2>& streamline_points,
                                                    std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    grow_longest(field, integrator, streamline_points, streamline_vertices, sampling_step);
    trim_converging_ends(streamline_points, streamline_vertices);
}

// The distance from v to the other lines round it: to the nearest of its
// neighbours that is not in `own` (sorted), or to the piece between two
// such neighbours next to each other round v when they lie no farther
// apart than a line's vertices do. With the vertices along a line about as
// far apart as the separating distance is small, the nearest vertex alone
// overstates the distance to its line by up to a third.
double StreamlinePlacement::EvenMode::clearance_from_others(VertexHandle v,
                                                            std::vector<VertexHandle> const& own) const {
    FaceCirculator c = engine.triangulation_.faces_around(v);
    if (c.empty()) return HUGE_VAL;
    double const piece = 1.5 * key_spacing;
    auto other = [&](VertexHandle u) {
        return !engine.triangulation_.is_infinite(u) && !std::binary_search(own.begin(), own.end(), u);
    };
    double nearest = HUGE_VAL;
    FaceHandle const first = *c;
    FaceHandle f = first;
    do {
        int const i = next_index(f->index_of_vertex(v));
        VertexHandle const u = f->vertex(i), w = f->vertex(next_index(i));
        if (other(u)) {
            Vector2 const to_u = v->point - u->point;
            nearest = std::min(nearest, squared_length(to_u));
            if (other(w)) {
                nearest = std::min(nearest, squared_distance_to_piece(to_u, w->point - u->point, piece));
            }
        }
        f = f->neighbor(i);
    } while (f != first);
    return std::sqrt(nearest);
}

// Where lines converge, the stop distance lets a line run on beside its
// neighbour at little more than half the separating distance, sometimes for
// many separating distances, and the band of doubled density it leaves
// weighs on the evenness more than the hole its absence would. So each end
// of a new line is cut back to its last vertex that keeps `trim_clearance`
// from every other line, as long as the rest stays longer than a stub; the
// vertices cut go out of the triangulation again, and the hole beyond the
// new end is left to the seeds of the lines still to come.
void StreamlinePlacement::EvenMode::trim_converging_ends(std::deque<Point2>& streamline_points,
                                                         std::deque<VertexHandle>& streamline_vertices) {
    double const d = engine.separating_distance_;
    std::size_t const n = streamline_vertices.size();
    if (n < 4 || streamline_points.size() < 4) return;
    // Rings and lines coming round to their start keep their ends.
    if (squared_length(streamline_points.front() - streamline_points.back()) <= d * d) return;
    // The seed stands twice in the list; a line grown one way only has no
    // halves to cut.
    std::size_t seed = n;
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (streamline_vertices[k] == streamline_vertices[k + 1]) seed = k;
    if (seed == n) return;
    std::vector<VertexHandle> own = created_vertices;
    std::sort(own.begin(), own.end());
    double const keep = trim_clearance * d;
    // The number of vertices to cut from the front (before the seed) and
    // from the back (after it).
    std::size_t front_cut = 0, back_cut = 0;
    while (front_cut < seed && clearance_from_others(streamline_vertices[front_cut], own) < keep) ++front_cut;
    while (back_cut + seed + 2 < n && clearance_from_others(streamline_vertices[n - 1 - back_cut], own) < keep)
        ++back_cut;
    if (front_cut == 0 && back_cut == 0) return;
    // The points of the kept vertices.
    auto index_of = [&](Point2 q, std::size_t from, bool forward) {
        for (std::size_t k = from; k < streamline_points.size(); forward ? ++k : --k) {
            if (streamline_points[k].x == q.x && streamline_points[k].y == q.y) return k;
            if (!forward && k == 0) break;
        }
        return streamline_points.size();
    };
    std::size_t const first_point = front_cut > 0 ? index_of(streamline_vertices[front_cut]->point, 0, true) : 0;
    std::size_t const last_point =
        back_cut > 0 ? index_of(streamline_vertices[n - 1 - back_cut]->point, streamline_points.size() - 1, false)
                     : streamline_points.size() - 1;
    if (first_point >= streamline_points.size() || last_point >= streamline_points.size() || first_point >= last_point)
        return;
    double kept = 0.0;
    for (std::size_t k = first_point + 1; k <= last_point; ++k)
        kept += std::sqrt(squared_length(streamline_points[k] - streamline_points[k - 1]));
    if (kept < stub_length * d) return;
    // The cut points, sorted, to find the created vertices among them.
    std::vector<Point2> cut(streamline_points.begin(), streamline_points.begin() + static_cast<long>(first_point));
    cut.insert(cut.end(), streamline_points.begin() + static_cast<long>(last_point) + 1, streamline_points.end());
    auto before = [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(cut.begin(), cut.end(), before);
    std::vector<VertexHandle> kept_created;
    for (VertexHandle const v : created_vertices) {
        auto const it = std::lower_bound(cut.begin(), cut.end(), v->point, before);
        if (it != cut.end() && it->x == v->point.x && it->y == v->point.y) engine.triangulation_.remove(v);
        else kept_created.push_back(v);
    }
    created_vertices.swap(kept_created);
    streamline_points.erase(streamline_points.begin() + static_cast<long>(last_point) + 1, streamline_points.end());
    streamline_points.erase(streamline_points.begin(), streamline_points.begin() + static_cast<long>(first_point));
    streamline_vertices.erase(streamline_vertices.end() - static_cast<long>(back_cut), streamline_vertices.end());
    streamline_vertices.erase(streamline_vertices.begin(), streamline_vertices.begin() + static_cast<long>(front_cut));
}

void StreamlinePlacement::EvenMode::grow_longest(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                                 std::deque<Point2>& streamline_points,
                                                 std::deque<VertexHandle>& streamline_vertices, int sampling_step) {
    key_spacing = static_cast<double>(sampling_step + 1) * integrator.step_length();
    auto grow = [&](Point2 seed, FaceHandle hint) {
        created_vertices.clear();
        engine.seed_ = seed;
        engine.seed_face_ = hint;
        engine.grow_forward(field, integrator, streamline_points, engine.seed_, streamline_vertices, sampling_step);
        engine.grow_backward(field, integrator, streamline_points, streamline_vertices, sampling_step);
        return arc_length(streamline_points);
    };
    double const enough = stub_length * engine.separating_distance_;
    // A stub from a seed beside a line is dropped, and the next seed taken
    // in its stead, so that each call still grows one line.
    auto next_seed = [&] {
        while (pop_next_seed())
            if (!from_side_seed || !seed_gives_stub(field, integrator)) return true;
        return false;
    };
    if (from_side_seed && seed_gives_stub(field, integrator) && !next_seed()) return;
    double best_length = grow(engine.seed_, engine.seed_face_);
    while (best_length < enough && from_side_seed && cheap_to_take_back()) {
        undo_growing_streamline(streamline_points, streamline_vertices);
        if (!next_seed()) return;
        best_length = grow(engine.seed_, engine.seed_face_);
    }
    if (best_length >= enough || !cheap_to_take_back()) return;
    Point2 const centre = engine.seed_;

    // Towards the corners of the popped cavity; the first seed has none, and
    // takes three directions a third of a turn apart at one separating distance.
    std::array<Point2, 3> corners;
    bool const from_cavity = engine.biggest_cavity_.vertex_a != nullptr;
    if (from_cavity) {
        corners = {engine.biggest_cavity_.vertex_a->point, engine.biggest_cavity_.vertex_b->point,
                   engine.biggest_cavity_.vertex_c->point};
    } else {
        double const r = engine.separating_distance_, h = 0.8660254037844386 * r;
        corners = {{{centre.x + r, centre.y}, {centre.x - 0.5 * r, centre.y + h}, {centre.x - 0.5 * r, centre.y - h}}};
    }
    // A face next to the cavity, read afresh: taking a line back deletes faces.
    auto near = [&]() -> FaceHandle { return from_cavity ? engine.biggest_cavity_.vertex_a->face() : nullptr; };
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
