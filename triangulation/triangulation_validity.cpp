#include "triangulation/triangulation_validity.h"

#include <cstddef>
#include <iomanip>
#include <sstream>
#include <unordered_map>

#include "geometry/exact_predicates.h"
#include "geometry/predicates.h"
#include "triangulation/live_records.h"

namespace corvane {

namespace {

// Each check answers false after recording the first violation it finds.
// Records are named by their position in pool order: "face 7", "vertex 3";
// the position is looked up only for the message.
class Checker {
public:
    explicit Checker(DelaunayTriangulation const& t)
        : t_(t),
          s_(t.structure()),
          d_(s_.dimension()),
          inf_(t.infinite_vertex()),
          live_vertices_(s_.vertex_pool()),
          live_faces_(s_.face_pool()) {}

    std::string run() {
        // The short-circuiting && stops at the first false, so later checks do not run on records
        // an earlier one rejected, and message_ holds a single report. Each `d_ != k ||` guard
        // makes a check count as passed in other dimensions, so dimensions -1 and 0 end after
        // check_faces.
        bool const valid = check_pools() && check_counts() && check_vertices() && check_faces() &&
                           (d_ != 1 || check_line()) && (d_ != 2 || (check_stars() && check_geometry()));
        return valid ? std::string() : message_.str();
    }

private:
    // The result is false whatever the parts are, so a check can report and stop in one return
    // statement.
    template <class... Parts>
    bool fail(Parts const&... parts) {
        (message_ << ... << parts);
        return false;
    }

    template <class Range, class Handle>
    static std::size_t position_in(Range const& records, Handle h) {
        std::size_t k = 0;
        for (Handle const r : records) {
            if (r == h) break;
            ++k;
        }
        return k;
    }
    std::size_t number(FaceHandle f) const { return position_in(s_.all_faces(), f); }
    std::string name(VertexHandle v) const {
        if (v == inf_) return "the infinite vertex";
        std::ostringstream s;
        s << std::setprecision(17) << "vertex " << position_in(s_.all_vertices(), v) << " (" << v->point.x << ", "
          << v->point.y << ")";
        return s.str();
    }
    std::string name_points(FaceHandle f) const {
        return "(" + name(f->vertex(0)) + ", " + name(f->vertex(1)) + ", " + name(f->vertex(2)) + ")";
    }

    bool check_pools() {
        if (d_ < -1 || d_ > 2) return fail("dimension ", d_, " is not one of -1, 0, 1, 2");
        if (!s_.face_pool().counts_consistent()) return fail("the face pool's slots disagree with its counts");
        if (!s_.vertex_pool().counts_consistent()) return fail("the vertex pool's slots disagree with its counts");
        if (!live_vertices_.contains(inf_)) return fail("the infinite vertex is not a live vertex");
        return true;
    }

    bool check_counts() {
        // The pools' counts are those of their live records (check_pools).
        std::size_t const n = s_.vertex_pool().size() - 1;
        std::size_t const faces = s_.face_pool().size();
        if (n != t_.number_of_vertices() || faces != t_.number_of_faces()) {
            return fail("the counts (", t_.number_of_vertices(), " finite vertices, ", t_.number_of_faces(),
                        " faces) differ from the live records (", n, ", ", faces, ")");
        }
        std::size_t expected = 0;
        bool fits = true;
        switch (d_) {
        case -1:
            expected = 1;
            fits = n == 0;
            break;
        case 0:
            expected = 2;
            fits = n == 1;
            break;
        case 1:
            expected = n + 1;
            fits = n >= 2;
            break;
        default:
            expected = 2 * n - 2;
            fits = n >= 3;
            break;
        }
        if (!fits) return fail(n, " finite vertices do not fit dimension ", d_);
        if (faces != expected) {
            return fail("dimension ", d_, " with ", n, " finite vertices needs ", expected, " faces, not ", faces);
        }
        return true;
    }

    bool check_vertices() {
        for (VertexHandle v : s_.all_vertices()) {
            FaceHandle const f = v->face();
            if (f == nullptr || !live_faces_.contains(f)) return fail(name(v), " has no live face");
            if (!f->has_vertex(v)) return fail(name(v), ": its face ", number(f), " does not hold it");
        }
        return true;
    }

    bool check_faces() {
        int const vertex_slots = d_ < 1 ? 1 : d_ + 1;
        int const neighbor_slots = d_ + 1;
        for (FaceHandle f : s_.all_faces()) {
            for (int k = 0; k < 3; ++k) {
                VertexHandle const v = f->vertex(k);
                if (k >= vertex_slots) {
                    if (v != nullptr) return fail("face ", number(f), " has a vertex ", k, " in dimension ", d_);
                    continue;
                }
                if (v == nullptr || !live_vertices_.contains(v))
                    return fail("face ", number(f), ": vertex ", k, " is not live");
                for (int m = 0; m < k; ++m) {
                    if (f->vertex(m) == v) return fail("face ", number(f), " holds ", name(v), " twice");
                }
            }
            for (int k = 0; k < 3; ++k) {
                FaceHandle const g = f->neighbor(k);
                if (k >= neighbor_slots) {
                    if (g != nullptr) return fail("face ", number(f), " has a neighbour ", k, " in dimension ", d_);
                    continue;
                }
                if (g == nullptr || !live_faces_.contains(g) || g == f) {
                    return fail("face ", number(f), ": neighbour ", k, " is not another live face");
                }
                if (!check_link(f, k, g)) return false;
            }
        }
        return true;
    }

    // Symmetry, shared vertices and opposite orientation across one link.
    bool check_link(FaceHandle f, int i, FaceHandle g) {
        if (d_ == 0) {
            if (g->neighbor(0) != f) return fail("face ", number(f), ": its neighbour does not link back");
            return true;
        }
        if (d_ == 1) {
            // Neighbour 0 starts where f ends; neighbour 1 ends where f starts.
            bool const continues = i == 0 ? (g->vertex(0) == f->vertex(1) && g->neighbor(1) == f)
                                          : (g->vertex(1) == f->vertex(0) && g->neighbor(0) == f);
            if (!continues) return fail("segment ", number(f), ": neighbour ", i, " does not continue it");
            return true;
        }
        int const k = g->index_of_neighbor(f);
        // The index is confirmed by reading the link again, so the test does not depend on what
        // the search gives when g has no link to f.
        if (g->neighbor(k) != f) return fail("face ", number(f), ": neighbour ", i, " does not link back");
        // With i = k = 0 and f = (a, b, c), g must be (x, c, b): its vertex 1 is f's vertex 2 and
        // its vertex 2 is f's vertex 1.
        if (g->vertex(next_index(k)) != f->vertex(prev_index(i)) ||
            g->vertex(prev_index(k)) != f->vertex(next_index(i))) {
            return fail("faces ", number(f), " and ", number(g),
                        " do not run through their common edge in opposite directions");
        }
        return true;
    }

    // All vertices on the line of one segment, the segments in order along it.
    bool check_line() {
        FaceHandle first = nullptr;
        for (Edge const e : t_.finite_edges()) {
            FaceHandle const f = e.face;
            // The first finite segment fixes the reference line for all the others.
            if (first == nullptr) first = f;
            Point2 const a = first->vertex(0)->point;
            Point2 const b = first->vertex(1)->point;
            for (VertexHandle v : {f->vertex(0), f->vertex(1)}) {
                if (orientation(a, b, v->point) != 0) return fail(name(v), " is off the line of the vertices");
            }
            FaceHandle const g = f->neighbor(0);
            // check_link has shown that g starts where f ends, so g's vertex 1 is the next point
            // along the chain. Positions 0, 1, 3 pass, while 0, 1, 0.5 would fold back over f. If
            // the next vertex is infinite, f is the last finite segment and there is nothing to
            // compare.
            VertexHandle const after = g->vertex(1);
            if (after != inf_ && !strictly_between(f->vertex(0)->point, f->vertex(1)->point, after->point)) {
                return fail("segments ", number(f), " and ", number(g), " do not continue along the line");
            }
        }
        return true;
    }

    // The faces around each vertex form one cycle holding all its faces.
    //
    // A walk round v that comes back to its start has met distinct faces,
    // each of which holds v, so it meets at most v's faces. Every face holds
    // three distinct vertices (check_faces), so when the walks of all
    // vertices close and their lengths add up to three times the faces, each
    // has met all of its vertex's faces. That needs no count per vertex; only
    // a fault is looked for vertex by vertex, to name it.
    bool check_stars() {
        std::size_t const limit = s_.face_pool().size();
        std::size_t total = 0;
        for (VertexHandle v : s_.all_vertices()) {
            std::size_t const steps = walk_round(v, limit);
            if (steps > limit) return star_fault();
            total += steps;
        }
        if (total != 3 * limit) return star_fault();
        return true;
    }

    // The faces met walking round v until the walk is back at its start,
    // or limit + 1 once it has gone on longer or met a face without v.
    std::size_t walk_round(VertexHandle v, std::size_t limit) const {
        FaceCirculator c = t_.faces_around(v);
        FaceCirculator const start = c;
        std::size_t steps = 0;
        do {
            if (!(*c)->has_vertex(v)) return limit + 1;
            ++c;
            ++steps;
        } while (!(c == start) && steps <= limit);
        return steps;
    }

    // The first vertex whose walk is not its faces, counted one by one.
    bool star_fault() {
        std::unordered_map<VertexHandle, std::size_t> incident;
        for (FaceHandle f : s_.all_faces()) {
            for (int k = 0; k < 3; ++k) ++incident[f->vertex(k)];
        }
        std::size_t const limit = s_.face_pool().size();
        for (VertexHandle v : s_.all_vertices()) {
            std::size_t const steps = walk_round(v, limit);
            if (steps != incident[v]) {
                return fail("the faces around ", name(v), " do not form one cycle (", steps, " steps, ", incident[v],
                            " faces)");
            }
        }
        return fail("the faces around the vertices do not form one cycle each");
    }

    bool check_geometry() {
        for (FaceHandle f : t_.finite_faces()) {
            // A result of 0 fails too, so a finite face with collinear corners is refused.
            if (orientation(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point) != 1) {
                return fail("finite face ", number(f), " ", name_points(f), " is not counter-clockwise");
            }
        }
        // Across every edge, the far vertex of the neighbour is not strictly
        // inside f's circle; for an infinite f, not strictly beyond its hull
        // edge, which makes the hull convex.
        for (FaceHandle f : s_.all_faces()) {
            for (int i = 0; i < 3; ++i) {
                // Each edge is tested from both of its faces. When f is finite and lies on the
                // hull, the vertex across is the infinite one, which has no position to test, so
                // it is skipped.
                VertexHandle const u = f->neighbor(i)->vertex(s_.opposite_index(f, i));
                if (u == inf_ || strict_circle_side(f, u->point) != 1) continue;
                if (t_.is_infinite(f)) return fail(name(u), " lies beyond the hull edge of face ", number(f));
                return fail(name(u), " lies inside the circle of face ", number(f), " ", name_points(f));
            }
        }
        return true;
    }

    // circle_side in real arithmetic. in_circle keeps its rounded answer for
    // a point truly on the circle, which may read "inside" from one side of
    // an edge and "outside" from the other; on the circle is not inside, so
    // an "inside" is confirmed exactly.
    int strict_circle_side(FaceHandle f, Point2 p) const {
        int const side = t_.circle_side(f, p);
        // An infinite face returns early because the exact test would read the infinite vertex's
        // point as if it were a real corner. For finite faces, the exact arithmetic is spent on
        // "inside" answers alone.
        if (side != 1 || t_.is_infinite(f)) return side;
        return in_circle_exact(f->vertex(0)->point, f->vertex(1)->point, f->vertex(2)->point, p);
    }

    DelaunayTriangulation const& t_;
    TriangulationStructure const& s_;
    int d_;
    VertexHandle inf_;
    LiveRecords<TriangulationVertex> live_vertices_;
    LiveRecords<TriangulationFace> live_faces_;
    std::ostringstream message_;
};

}  // namespace

// A fresh Checker serves each call, since run fills the maps and the message and does not empty
// them.
std::string validate_triangulation(DelaunayTriangulation const& t) { return Checker(t).run(); }

}  // namespace corvane
