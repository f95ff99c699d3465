// The quality figures of a placement.
//
// Spacing and self-closeness are answered from a bucket grid over the domain,
// searched ring by ring outward from the query's cell until no farther ring
// can hold anything closer. Coverage asks for the nearest sample of several
// hundred thousand grid points, far more points than samples, so it is
// computed the other way round: each sample lowers the distances of the grid
// points in a small disc around it, which settles every point whose nearest
// sample lies within that disc's radius; only the points left farther than
// that (inside holes) are searched, in the bucket grid or a 2-d tree
// (sample_search.h). Every figure is one search per sample or grid point,
// independent of the others, so the searches run on all cores; the answers
// are the same on any number.

#include "placement/quality_report.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>

#include "geometry/predicates.h"
#include "placement/parallel_parts.h"
#include "placement/sample_search.h"

namespace corvane {

namespace {

using detail::in_parallel;
using detail::PointTree;
using detail::Sample;
using detail::SampleGrid;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A line whose ends lie within one resampling step has closed on itself: it
// traces a closed orbit, and along it the way from one end to the other is
// the short way across the join.
struct LineShape {
    double length;
    bool closed;
};

double distance(Point2 a, Point2 b) { return std::sqrt(squared_length(a - b)); }

// Hands `emit` the samples of one line: its first point, a point every 1
// unit of arc length, and its last point. Returns the line's length.
template <class Emit>
double resample(Streamline const& s, long line, Emit const& emit) {
    emit(Sample{s.front(), 0.0, line});
    double arc = 0.0;       // arc length at the start of the current segment
    double next = 1.0;      // arc length of the next sample to place
    double last_arc = 0.0;  // that of the last sample placed
    for (std::size_t k = 1; k < s.size(); ++k) {
        Point2 const a = s[k - 1], b = s[k];
        double const length = distance(a, b);
        while (next <= arc + length) {
            double const t = (next - arc) / length;
            emit(Sample{{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, next, line});
            last_arc = next;
            next += 1.0;
        }
        arc += length;
    }
    // The last point, unless a sample already fell on it.
    if (arc > last_arc) emit(Sample{s.back(), arc, line});
    return arc;
}

// The samples of every line of at least two points, line after line, and
// the lines' lengths: counted first, so that the lines are resampled side by
// side into their own places.
std::vector<Sample> resample_lines(std::vector<Streamline const*> const& lines, std::vector<double>& lengths) {
    std::vector<std::size_t> first(lines.size() + 1, 0);
    lengths.assign(lines.size(), 0.0);
    in_parallel(lines.size(), 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::size_t count = 0;
            lengths[k] = resample(*lines[k], static_cast<long>(k), [&count](Sample const&) { ++count; });
            first[k + 1] = count;
        }
    });
    for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    std::vector<Sample> samples(first.back());
    in_parallel(lines.size(), 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::size_t at = first[k];
            resample(*lines[k], static_cast<long>(k), [&](Sample const& sample) { samples[at++] = sample; });
        }
    });
    return samples;
}

// The q-quantile, interpolated between the two nearest order statistics.
double quantile(std::vector<double>& values, double q) {
    if (values.empty()) return nan;
    double const position = q * static_cast<double>(values.size() - 1);
    auto const low = static_cast<std::size_t>(position);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(low), values.end());
    double const a = values[low];
    if (low + 1 >= values.size()) return a;
    double const b = *std::min_element(values.begin() + static_cast<long>(low) + 1, values.end());
    return a + (b - a) * (position - static_cast<double>(low));
}

// The same as quantile for a q near 1 over many values, faster: only the
// values above a bound taken from every 16th of them are ordered.
double upper_quantile(std::vector<double>& values, double q) {
    std::size_t const n = values.size();
    if (n < 65536) return quantile(values, q);
    double const position = q * static_cast<double>(n - 1);
    auto const low = static_cast<std::size_t>(position);
    std::size_t const wanted = n - low;  // the values from rank low up
    std::vector<double> sparse;
    sparse.reserve(n / 16 + 1);
    for (std::size_t k = 0; k < n; k += 16) sparse.push_back(values[k]);
    // A bound with about twice the wanted values above it.
    std::size_t const margin = std::min(sparse.size() - 1, 2 * wanted / 16 + 1);
    auto const at = sparse.end() - 1 - static_cast<long>(margin);
    std::nth_element(sparse.begin(), at, sparse.end());
    double const bound = *at;
    std::vector<double> top;
    for (double const v : values)
        if (v >= bound) top.push_back(v);
    if (top.size() < wanted) return quantile(values, q);  // the sparse values misled: order them all
    // Every value left out lies below every value kept.
    std::size_t const rank = low - (n - top.size());
    std::nth_element(top.begin(), top.begin() + static_cast<long>(rank), top.end());
    double const a = top[rank];
    if (rank + 1 >= top.size()) return a;
    double const b = *std::min_element(top.begin() + static_cast<long>(rank) + 1, top.end());
    return a + (b - a) * (position - static_cast<double>(low));
}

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

void coverage(std::vector<Sample> const& samples, SampleGrid const& grid, RegularGridField const& field, double d,
              QualityReport& report) {
    if (samples.empty()) {
        report.cov_max = report.cov_p99 = infinity;
        return;
    }
    std::vector<double> const xs = unit_steps(field.width()), ys = unit_steps(field.height());
    long const nx = static_cast<long>(xs.size()), ny = static_cast<long>(ys.size());
    std::vector<double> nearest(static_cast<std::size_t>(nx * ny), infinity);
    // Lines a separating distance apart leave no point farther than half of
    // it from a sample (plus half the resampling step).
    double const radius = 0.5 * d + 1.0;
    // Each part of the rows takes the samples whose discs reach it.
    in_parallel(static_cast<std::size_t>(ny), 32, [&](std::size_t first_row, std::size_t end_row) {
        for (Sample const& s : samples) {
            long const j0 = std::max(static_cast<long>(first_row), ceil_of(s.point.y - radius));
            long const j1 = std::min(static_cast<long>(end_row) - 1, floor_of(s.point.y + radius));
            if (j0 > j1) continue;
            long const i0 = std::max(0L, ceil_of(s.point.x - radius));
            long const i1 = std::min(nx - 1, floor_of(s.point.x + radius));
            for (long j = j0; j <= j1; ++j) {
                double const dy = ys[static_cast<std::size_t>(j)] - s.point.y;
                double* row = nearest.data() + j * nx;
                // Only the points within the radius: the square's corners are
                // settled by nearer samples or searched.
                double const half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
                long const from = std::max(i0, ceil_of(s.point.x - half));
                long const to = std::min(i1, floor_of(s.point.x + half));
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
        in_parallel(static_cast<std::size_t>(ny), 8, [&](std::size_t first_row, std::size_t end_row) {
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
    for (double& n : nearest) n = std::sqrt(n) / d;
    report.cov_max = *std::max_element(nearest.begin(), nearest.end());
    report.cov_p99 = upper_quantile(nearest, 0.99);
}

// Summed line by line, in line order, whatever the number of threads.
double direction_error(std::vector<Streamline> const& streamlines, RegularGridField const& field) {
    std::vector<double> sums(streamlines.size(), 0.0);
    std::vector<long> counts(streamlines.size(), 0);
    in_parallel(streamlines.size(), 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t line = begin; line < end; ++line) {
            Streamline const& s = streamlines[line];
            for (std::size_t k = 1; k < s.size(); ++k) {
                Vector2 const segment = s[k] - s[k - 1];
                double const length = std::sqrt(squared_length(segment));
                Vector2 const v = field.direction_at({(s[k].x + s[k - 1].x) * 0.5, (s[k].y + s[k - 1].y) * 0.5});
                if (!(length > 0.0) || !std::isfinite(v.x) || !std::isfinite(v.y)) continue;
                sums[line] += std::abs(segment.x * v.y - segment.y * v.x) / length;
                ++counts[line];
            }
        }
    });
    double sum = 0.0;
    long segments = 0;
    for (std::size_t line = 0; line < streamlines.size(); ++line) {
        sum += sums[line];
        segments += counts[line];
    }
    return segments > 0 ? sum / static_cast<double>(segments) : nan;
}

}  // namespace

QualityReport quality_report(std::vector<Streamline> const& streamlines, RegularGridField const& field,
                             double separating_distance) {
    double const d = separating_distance;
    QualityReport report;
    std::vector<Streamline const*> lines;
    for (Streamline const& s : streamlines)
        if (s.size() >= 2) lines.push_back(&s);
    std::vector<double> lengths;
    std::vector<Sample> const samples = resample_lines(lines, lengths);
    report.lines = static_cast<long>(lines.size());
    double total_length = 0.0;
    long short_lines = 0;
    std::vector<LineShape> shapes;
    shapes.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Streamline const& s = *lines[k];
        shapes.push_back({lengths[k], squared_length(s.front() - s.back()) <= 1.0});
        total_length += lengths[k];
        short_lines += lengths[k] < 2.0 * d;
    }
    report.mean_len = report.lines > 0 ? total_length / static_cast<double>(report.lines) : 0.0;
    report.short_frac = report.lines > 0 ? static_cast<double>(short_lines) / static_cast<double>(report.lines) : 0.0;

    double const cell = std::max(0.5 * d, std::max(field.width(), field.height()) / 1024.0);
    SampleGrid const grid(samples, field.width(), field.height(), cell);

    bool const several_lines = report.lines > 1;
    std::vector<double> spacing(several_lines ? samples.size() : 0);
    std::atomic<long> self_close{0};
    double const close = 0.25 * d, far_along = 3.0 * d;
    in_parallel(samples.size(), 256, [&](std::size_t first, std::size_t last) {
        long close_here = 0;
        double previous_spacing = infinity;  // in domain units
        for (std::size_t k = first; k < last; ++k) {
            Sample const& s = samples[k];
            if (several_lines) {
                // The nearest other line is at most as much farther than from
                // the sample before on the same line as that sample is away;
                // a hair more keeps rounding from hiding the true value.
                double bound = infinity;
                if (k > first && samples[k - 1].line == s.line) {
                    double const b = previous_spacing + std::sqrt(squared_length(s.point - samples[k - 1].point));
                    bound = b * b * (1.0 + 1e-9);
                }
                double const n = grid.nearest_squared(
                    s.point, [&s](Sample const& o) { return o.line != s.line; }, bound);
                previous_spacing = std::sqrt(n);
                spacing[k] = previous_spacing / d;
            }
            LineShape const shape = shapes[static_cast<std::size_t>(s.line)];
            bool found = false;
            grid.for_each_near(s.point, close, [&](Sample const& o) {
                if (found || o.line != s.line || !(squared_length(o.point - s.point) < close * close)) return;
                double along = std::abs(o.arc - s.arc);
                if (shape.closed) along = std::min(along, shape.length - along);
                found = along > far_along;
            });
            close_here += found;
        }
        self_close += close_here;
    });
    report.sp_med = quantile(spacing, 0.5);
    report.sp_p5 = quantile(spacing, 0.05);
    report.self_close =
        samples.empty() ? 0.0 : static_cast<double>(self_close.load()) / static_cast<double>(samples.size());
    coverage(samples, grid, field, d, report);
    report.dir_err = direction_error(streamlines, field);
    return report;
}

std::string format_quality_report(QualityReport const& r) {
    std::ostringstream text;
    text << "lines " << r.lines << '\n'
         << "mean_len " << r.mean_len << '\n'
         << "short_frac " << r.short_frac << '\n'
         << "sp_med " << r.sp_med << '\n'
         << "sp_p5 " << r.sp_p5 << '\n'
         << "cov_max " << r.cov_max << '\n'
         << "cov_p99 " << r.cov_p99 << '\n'
         << "dir_err " << r.dir_err << '\n'
         << "self_close " << r.self_close << '\n';
    return text.str();
}

}  // namespace corvane
