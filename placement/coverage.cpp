// The coverage figures of a placement: the distance from every point of a
// 1-unit grid over the domain to the nearest sample.
//
// The grid has several hundred thousand points, far more than there are
// samples, so it is computed the other way round: each sample lowers the
// distances of the grid points in a small disc around it, which settles every
// point whose nearest sample lies within that disc's radius; only the points
// left farther than that (inside holes) are searched, in the bucket grid or a
// 2-d tree (sample_search.h).

#include "placement/coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "placement/parallel_parts.h"
#include "placement/quantile.h"

namespace corvane::detail {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Grid coordinates every 1 unit from 0, ending exactly on the border.
std::vector<double> unit_steps(double extent) {
    std::vector<double> steps;
    auto const n = static_cast<long>(std::ceil(extent));
    for (long i = 0; i <= n; ++i) steps.push_back(std::min(static_cast<double>(i), extent));
    return steps;
}

// The smallest integer at least / at most x, without a call into the maths
// library for each of the splat's rows.
long ceil_of(double x) {
    auto const i = static_cast<long>(x);
    return i + (static_cast<double>(i) < x);
}
long floor_of(double x) {
    auto const i = static_cast<long>(x);
    return i - (static_cast<double>(i) > x);
}

// The samples that can be the nearest of a grid point left beyond `radius`:
// those within radius + 1.5 of such a point. (If s is the nearest sample of
// p, the disc round p through s is empty, and so is the disc through s
// centred on the segment from p to s at radius + 0.75 from s; the grid point
// nearest that centre lies within 0.71 of it, so beyond `radius` from every
// sample, and within radius + 1.5 of s.) The points left beyond the radius
// are marked on cells of that size, and every sample in or next to a marked
// cell is taken: a few more than needed, none missed.
std::vector<Point2> hole_rims(std::vector<Sample> const& samples, std::vector<double> const& nearest,
                              std::vector<double> const& xs, std::vector<double> const& ys, double radius) {
    double const cell = radius + 1.5;
    auto const nx = static_cast<long>(xs.size()), ny = static_cast<long>(ys.size());
    long const columns = static_cast<long>(xs.back() / cell) + 1, rows = static_cast<long>(ys.back() / cell) + 1;
    std::vector<char> marked(static_cast<std::size_t>(columns * rows), 0);
    for (long j = 0; j < ny; ++j)
        for (long i = 0; i < nx; ++i)
            if (nearest[static_cast<std::size_t>(j * nx + i)] > radius * radius)
                marked[static_cast<std::size_t>(static_cast<long>(ys[static_cast<std::size_t>(j)] / cell) * columns +
                                                static_cast<long>(xs[static_cast<std::size_t>(i)] / cell))] = 1;
    std::vector<Point2> rims;
    for (Sample const& s : samples) {
        long const ci = std::clamp(static_cast<long>(s.point.x / cell), 0L, columns - 1);
        long const cj = std::clamp(static_cast<long>(s.point.y / cell), 0L, rows - 1);
        bool near = false;
        for (long j = std::max(0L, cj - 1); j <= std::min(rows - 1, cj + 1) && !near; ++j)
            for (long i = std::max(0L, ci - 1); i <= std::min(columns - 1, ci + 1) && !near; ++i)
                near = marked[static_cast<std::size_t>(j * columns + i)] != 0;
        if (near) rims.push_back(s.point);
    }
    return rims;
}

// The part of a row that may lie nearer to one sample than to a sample
// beside it on its line: the side of their bisector that holds the sample.
// A grid point's nearest sample is nearer to it than either neighbour of
// that sample, so splatting each sample only up to the bisectors with its
// neighbours gives every grid point the same nearest distance as the whole
// disc, over a strip one sampling step wide rather than the disc: the splat
// took most of the report at the larger distances.
struct Bisector {
    // x * a + y * b <= c, grid points on the bisector, or a rounding
    // error beyond it, included.
    double a = 0.0, b = 0.0, c = 0.0;
    double inverse_a = 0.0;

    Bisector() = default;
    Bisector(Point2 s, Point2 q) : a(q.x - s.x), b(q.y - s.y) {
        constexpr double slack = 0.01;
        c = slack * std::sqrt(a * a + b * b) + 0.5 * ((s.x + q.x) * a + (s.y + q.y) * b);
        inverse_a = a != 0.0 ? 1.0 / a : 0.0;
    }

    // Narrows [lo, hi] to the row at height y.
    void clip(double y, double& lo, double& hi) const {
        double const room = c - y * b;
        if (a > 0.0) hi = std::min(hi, room * inverse_a);
        else if (a < 0.0) lo = std::max(lo, room * inverse_a);
        else if (room < 0.0) hi = -std::numeric_limits<double>::infinity();  // the whole row lies beyond
    }
};

}  // namespace

Coverage coverage(std::vector<Sample> const& samples, SampleGrid const& grid, RegularGridField const& field, double d,
                  Workers& workers) {
    if (samples.empty()) return {infinity, infinity};
    std::vector<double> const xs = unit_steps(field.width()), ys = unit_steps(field.height());
    long const nx = static_cast<long>(xs.size()), ny = static_cast<long>(ys.size());
    std::vector<double> nearest(static_cast<std::size_t>(nx * ny), infinity);
    // Land is settled at once, so that no search crosses it, and left out at
    // the end.
    std::vector<char> land;
    if (field.has_mask()) {
        land.assign(nearest.size(), 0);
        for (long j = 0; j < ny; ++j)
            for (long i = 0; i < nx; ++i)
                if (field.is_in_masked_cell({xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)]})) {
                    land[static_cast<std::size_t>(j * nx + i)] = 1;
                    nearest[static_cast<std::size_t>(j * nx + i)] = 0.0;
                }
    }
    // Lines a separating distance apart leave no point farther than half of
    // it from a sample (plus half the resampling step); discs half as wide
    // again settle the points between lines up to 1.5 d apart, the most that
    // is common in a saturated placement, and the few left are searched.
    double const radius = 0.75 * d + 1.0;
    // Each part of the rows takes the samples whose discs reach it.
    workers.split(static_cast<std::size_t>(ny), 32, [&](std::size_t first_row, std::size_t end_row) {
        for (std::size_t k = 0; k < samples.size(); ++k) {
            Sample const& s = samples[k];
            long const j0 = std::max(static_cast<long>(first_row), ceil_of(s.point.y - radius));
            long const j1 = std::min(static_cast<long>(end_row) - 1, floor_of(s.point.y + radius));
            if (j0 > j1) continue;
            long const i0 = std::max(0L, ceil_of(s.point.x - radius));
            long const i1 = std::min(nx - 1, floor_of(s.point.x + radius));
            bool const has_previous = k > 0 && samples[k - 1].line == s.line;
            bool const has_next = k + 1 < samples.size() && samples[k + 1].line == s.line;
            Bisector const to_previous = has_previous ? Bisector(s.point, samples[k - 1].point) : Bisector();
            Bisector const to_next = has_next ? Bisector(s.point, samples[k + 1].point) : Bisector();
            for (long j = j0; j <= j1; ++j) {
                double const dy = ys[static_cast<std::size_t>(j)] - s.point.y;
                double* row = nearest.data() + j * nx;
                // Only the points within the radius: the square's corners are
                // settled by nearer samples or searched.
                double const half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
                double lo = s.point.x - half, hi = s.point.x + half;
                double const y = ys[static_cast<std::size_t>(j)];
                if (has_previous) to_previous.clip(y, lo, hi);
                if (has_next) to_next.clip(y, lo, hi);
                // A step more on either side: the last grid point of a row
                // or column lies on the border, less than a step before its
                // index.
                if (!(hi + 1.0 >= lo - 1.0)) continue;
                long const from = std::max(i0, ceil_of(std::max(lo - 1.0, s.point.x - half)));
                long const to = std::min(i1, floor_of(std::min(hi + 1.0, s.point.x + half)));
                for (long i = from; i <= to; ++i) {
                    double const dx = xs[static_cast<std::size_t>(i)] - s.point.x;
                    row[i] = std::min(row[i], dx * dx + dy * dy);
                }
            }
        }
    });
    // A point left beyond the radius may have its nearest sample outside
    // every disc that reached it. A few such points are searched in the
    // bucket grid; many, as in wide holes, in a 2-d tree, whose search costs
    // the logarithm of the hole's size rather than its square.
    std::size_t const unsettled = static_cast<std::size_t>(
        std::count_if(nearest.begin(), nearest.end(), [&](double n) { return n > radius * radius; }));
    if (unsettled > 0) {
        bool const wide_holes = unsettled > samples.size() / 8;
        std::optional<PointTree> tree;
        if (wide_holes) tree.emplace(hole_rims(samples, nearest, xs, ys, radius));
        workers.split(static_cast<std::size_t>(ny), 8, [&](std::size_t first_row, std::size_t end_row) {
            Point2 last_found{infinity, infinity};  // the nearest sample of the last point searched
            for (auto j = static_cast<long>(first_row); j < static_cast<long>(end_row); ++j)
                for (long i = 0; i < nx; ++i) {
                    double& n = nearest[static_cast<std::size_t>(j * nx + i)];
                    if (n <= radius * radius) continue;
                    Point2 const p{xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)]};
                    // The last point's nearest sample is usually this one's
                    // too, or nearly: its distance, a hair more, bounds the search.
                    n = std::min(n, squared_length(p - last_found) * (1.0 + 1e-9));
                    if (tree) {
                        n = tree->nearest_squared(p, n, last_found);
                    } else {
                        n = grid.nearest_squared(
                            p,
                            [&](Sample const& s) {
                                last_found = s.point;
                                return true;
                            },
                            n);
                    }
                }
        });
    }
    // On the squared distances, turned into distances over d at the end.
    auto const over_d = [d](double squared) { return std::sqrt(squared) / d; };
    if (!land.empty()) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < nearest.size(); ++k)
            if (!land[k]) nearest[kept++] = nearest[k];
        nearest.resize(kept);
        if (nearest.empty()) return {0.0, 0.0};
    }
    double const widest = over_d(*std::max_element(nearest.begin(), nearest.end()));
    return {widest, upper_quantile(nearest, 0.99, over_d)};
}

}  // namespace corvane::detail
