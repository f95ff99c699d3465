// The quality figures of a placement.
//
// Spacing and self-closeness are answered from a bucket grid over the domain,
// searched ring by ring outward from the query's cell until no farther ring
// can hold anything closer. Coverage asks for the nearest sample
// of several hundred thousand grid points, far more points than samples, so
// it is computed the other way round: each sample lowers the distances of the
// grid points in a small square around it, which settles every point whose
// nearest sample lies within that square's inscribed radius; only the points
// left farther than that (inside holes) are searched, in a 2-d tree.

#include "placement/quality_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "geometry/predicates.h"

namespace corvane {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Sample {
    Point2 point;
    double arc;   // arc length from the line's first point
    long line;    // index among the lines
};

// A line whose ends lie within one resampling step has closed on itself: it
// traces a closed orbit, and along it the way from one end to the other is
// the short way across the join.
struct LineShape {
    double length;
    bool closed;
};

double distance(Point2 a, Point2 b) { return std::sqrt(squared_length(a - b)); }

// Appends the samples of one line: its first point, a point every 1 unit of
// arc length, and its last point. Returns the line's length.
double resample(Streamline const& s, long line, std::vector<Sample>& out) {
    out.push_back({s.front(), 0.0, line});
    double arc = 0.0;      // arc length at the start of the current segment
    double next = 1.0;     // arc length of the next sample to place
    for (std::size_t k = 1; k < s.size(); ++k) {
        Point2 const a = s[k - 1], b = s[k];
        double const length = distance(a, b);
        while (next <= arc + length) {
            double const t = (next - arc) / length;
            out.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, next, line});
            next += 1.0;
        }
        arc += length;
    }
    // The last point, unless a sample already fell on it.
    if (arc > out.back().arc) out.push_back({s.back(), arc, line});
    return arc;
}

// Samples bucketed by square cells of side `cell`, in sample order within a cell.
class SampleGrid {
public:
    SampleGrid(std::vector<Sample> const& samples, double width, double height, double cell)
        : samples_(samples), cell_(cell),
          columns_(static_cast<long>(width / cell) + 1), rows_(static_cast<long>(height / cell) + 1) {
        std::vector<long> count(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
        for (Sample const& s : samples) ++count[static_cast<std::size_t>(cell_of(s.point)) + 1];
        for (std::size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
        start_ = count;
        order_.resize(samples.size());
        for (std::size_t k = 0; k < samples.size(); ++k)
            order_[static_cast<std::size_t>(count[static_cast<std::size_t>(cell_of(samples[k].point))]++)] =
                static_cast<std::uint32_t>(k);
    }

    // The smallest squared distance from p to a sample that `accept` takes,
    // if below `best`; `best` otherwise.
    template <class Accept>
    double nearest_squared(Point2 p, Accept accept, double best = infinity) const {
        long const cx = column_of(p.x), cy = row_of(p.y);
        long const last_ring = std::max(columns_, rows_);
        for (long k = 0; k <= last_ring; ++k) {
            // Every cell of ring k lies more than (k - 1) cells beyond p's own.
            double const gap = static_cast<double>(k - 1) * cell_;
            if (k > 0 && gap * gap >= best) break;
            for (long y = cy - k; y <= cy + k; ++y) {
                if (y < 0 || y >= rows_) continue;
                bool const edge_row = y == cy - k || y == cy + k;
                long const step = edge_row ? 1 : 2 * k;
                for (long x = cx - k; x <= cx + k; x += std::max(1L, step)) {
                    if (x < 0 || x >= columns_) continue;
                    std::size_t const c = static_cast<std::size_t>(y * columns_ + x);
                    for (long i = start_[c]; i < start_[c + 1]; ++i) {
                        Sample const& s = samples_[order_[static_cast<std::size_t>(i)]];
                        double const d2 = squared_length(s.point - p);
                        if (d2 < best && accept(s)) best = d2;
                    }
                }
            }
        }
        return best;
    }

    // Calls visit on every sample within `radius` of p (and some a little farther).
    template <class Visit>
    void for_each_near(Point2 p, double radius, Visit visit) const {
        long const x0 = column_of(p.x - radius), x1 = column_of(p.x + radius);
        long const y0 = row_of(p.y - radius), y1 = row_of(p.y + radius);
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) {
                std::size_t const c = static_cast<std::size_t>(y * columns_ + x);
                for (long i = start_[c]; i < start_[c + 1]; ++i) visit(samples_[order_[static_cast<std::size_t>(i)]]);
            }
    }

private:
    long column_of(double x) const { return std::clamp(static_cast<long>(std::floor(x / cell_)), 0L, columns_ - 1); }
    long row_of(double y) const { return std::clamp(static_cast<long>(std::floor(y / cell_)), 0L, rows_ - 1); }
    long cell_of(Point2 p) const { return row_of(p.y) * columns_ + column_of(p.x); }

    std::vector<Sample> const& samples_;
    double cell_;
    long columns_, rows_;
    std::vector<long> start_;
    std::vector<std::uint32_t> order_;
};

// The samples' points in a balanced 2-d tree, for the nearest sample of a
// point in a hole, however wide: the bucket grid's ring search costs the
// square of the hole's radius in cells, the tree about its logarithm.
class PointTree {
public:
    explicit PointTree(std::vector<Sample> const& samples) {
        points_.reserve(samples.size());
        for (Sample const& s : samples) points_.push_back(s.point);
        build(0, points_.size(), 0);
    }

    double nearest_squared(Point2 p, double best) const {
        double offsets[2] = {0.0, 0.0};
        search(p, 0, points_.size(), 0, 0.0, offsets, best);
        return best;
    }

private:
    // The median of each range splits it, along x at even depths.
    void build(std::size_t begin, std::size_t end, int depth) {
        if (end - begin < 2) return;
        std::size_t const middle = begin + (end - begin) / 2;
        std::nth_element(points_.begin() + static_cast<long>(begin), points_.begin() + static_cast<long>(middle),
                         points_.begin() + static_cast<long>(end), [depth](Point2 a, Point2 b) {
                             return depth % 2 == 0 ? a.x < b.x : a.y < b.y;
                         });
        build(begin, middle, depth + 1);
        build(middle + 1, end, depth + 1);
    }

    // `box` is the squared distance from p to the region of the range, kept
    // from its offsets along each axis, so that ranges across a line of
    // samples are passed over as well as ranges along it. The depth stays
    // near log2 of the number of samples.
    void search(Point2 p, std::size_t begin, std::size_t end, int depth, double box, double offsets[2],
                double& best) const {
        if (begin >= end) return;
        std::size_t const middle = begin + (end - begin) / 2;
        Point2 const m = points_[middle];
        best = std::min(best, squared_length(m - p));
        int const axis = depth % 2;
        double const offset = axis == 0 ? p.x - m.x : p.y - m.y;
        bool const low_first = offset < 0.0;
        if (low_first) search(p, begin, middle, depth + 1, box, offsets, best);
        else search(p, middle + 1, end, depth + 1, box, offsets, best);
        double const old = offsets[axis];
        double const far_box = box - old * old + offset * offset;
        if (far_box < best) {
            offsets[axis] = offset;
            if (low_first) search(p, middle + 1, end, depth + 1, far_box, offsets, best);
            else search(p, begin, middle, depth + 1, far_box, offsets, best);
            offsets[axis] = old;
        }
    }

    std::vector<Point2> points_;
};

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

// Grid coordinates every 1 unit from 0, ending exactly on the border.
std::vector<double> unit_steps(double extent) {
    std::vector<double> steps;
    auto const n = static_cast<long>(std::ceil(extent));
    for (long i = 0; i <= n; ++i) steps.push_back(std::min(static_cast<double>(i), extent));
    return steps;
}

void coverage(std::vector<Sample> const& samples, RegularGridField const& field, double d,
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
    for (Sample const& s : samples) {
        long const i0 = std::max(0L, static_cast<long>(std::ceil(s.point.x - radius)));
        long const i1 = std::min(nx - 1, static_cast<long>(std::floor(s.point.x + radius)));
        long const j0 = std::max(0L, static_cast<long>(std::ceil(s.point.y - radius)));
        long const j1 = std::min(ny - 1, static_cast<long>(std::floor(s.point.y + radius)));
        for (long j = j0; j <= j1; ++j) {
            double const dy = ys[static_cast<std::size_t>(j)] - s.point.y;
            double* row = nearest.data() + j * nx;
            for (long i = i0; i <= i1; ++i) {
                double const dx = xs[static_cast<std::size_t>(i)] - s.point.x;
                row[i] = std::min(row[i], dx * dx + dy * dy);
            }
        }
    }
    // A point left beyond the radius may have its nearest sample outside
    // every square that reached it.
    // The point before it on the row lies at most its spacing farther from
    // its own nearest sample, which bounds the search from the start.
    PointTree const tree(samples);
    for (long j = 0; j < ny; ++j)
        for (long i = 0; i < nx; ++i) {
            double& n = nearest[static_cast<std::size_t>(j * nx + i)];
            if (n <= radius * radius) continue;
            if (i > 0) {
                double const bound = std::sqrt(nearest[static_cast<std::size_t>(j * nx + i - 1)]) +
                                     (xs[static_cast<std::size_t>(i)] - xs[static_cast<std::size_t>(i - 1)]);
                n = std::min(n, std::nextafter(bound * bound, infinity));
            }
            n = tree.nearest_squared({xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)]}, n);
        }
    for (double& n : nearest) n = std::sqrt(n) / d;
    report.cov_max = *std::max_element(nearest.begin(), nearest.end());
    report.cov_p99 = quantile(nearest, 0.99);
}

double direction_error(std::vector<Streamline> const& streamlines, RegularGridField const& field) {
    double sum = 0.0;
    long segments = 0;
    for (Streamline const& s : streamlines)
        for (std::size_t k = 1; k < s.size(); ++k) {
            Vector2 const segment = s[k] - s[k - 1];
            double const length = std::sqrt(squared_length(segment));
            Vector2 const v = field.direction_at({(s[k].x + s[k - 1].x) * 0.5, (s[k].y + s[k - 1].y) * 0.5});
            if (!(length > 0.0) || !std::isfinite(v.x) || !std::isfinite(v.y)) continue;
            sum += std::abs(segment.x * v.y - segment.y * v.x) / length;
            ++segments;
        }
    return segments > 0 ? sum / static_cast<double>(segments) : nan;
}

} // namespace

QualityReport quality_report(std::vector<Streamline> const& streamlines, RegularGridField const& field,
                             double separating_distance) {
    double const d = separating_distance;
    QualityReport report;
    std::vector<Sample> samples;
    double total_length = 0.0;
    long short_lines = 0;
    std::vector<LineShape> shapes;
    for (Streamline const& s : streamlines) {
        if (s.size() < 2) continue;
        double const length = resample(s, report.lines, samples);
        shapes.push_back({length, squared_length(s.front() - s.back()) <= 1.0});
        total_length += length;
        short_lines += length < 2.0 * d;
        ++report.lines;
    }
    report.mean_len = report.lines > 0 ? total_length / static_cast<double>(report.lines) : 0.0;
    report.short_frac = report.lines > 0 ? static_cast<double>(short_lines) / static_cast<double>(report.lines) : 0.0;

    double const cell = std::max(0.5 * d, std::max(field.width(), field.height()) / 1024.0);
    SampleGrid const grid(samples, field.width(), field.height(), cell);

    std::vector<double> spacing;
    long self_close = 0;
    if (report.lines > 1) spacing.reserve(samples.size());
    double const close = 0.25 * d, far_along = 3.0 * d;
    for (Sample const& s : samples) {
        if (report.lines > 1) {
            double const n = grid.nearest_squared(s.point, [&s](Sample const& o) { return o.line != s.line; });
            spacing.push_back(std::sqrt(n) / d);
        }
        LineShape const shape = shapes[static_cast<std::size_t>(s.line)];
            bool found = false;
        grid.for_each_near(s.point, close, [&](Sample const& o) {
            if (found || o.line != s.line || !(squared_length(o.point - s.point) < close * close)) return;
            double along = std::abs(o.arc - s.arc);
            if (shape.closed) along = std::min(along, shape.length - along);
            found = along > far_along;
        });
        self_close += found;
    }
    report.sp_med = quantile(spacing, 0.5);
    report.sp_p5 = quantile(spacing, 0.05);
    report.self_close = samples.empty() ? 0.0 : static_cast<double>(self_close) / static_cast<double>(samples.size());
    coverage(samples, field, d, report);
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

} // namespace corvane
