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
                    // A ring's corners lie farther than its sides: skip the
                    // cells that lie wholly beyond the best distance so far.
                    double const x0 = static_cast<double>(x) * cell_, y0 = static_cast<double>(y) * cell_;
                    double const dx = p.x < x0 ? x0 - p.x : p.x > x0 + cell_ ? p.x - x0 - cell_ : 0.0;
                    double const dy = p.y < y0 ? y0 - p.y : p.y > y0 + cell_ ? p.y - y0 - cell_ : 0.0;
                    if (dx * dx + dy * dy >= best) continue;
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

// The samples' points in a balanced 2-d tree whose nodes keep the tight box
// of their points, for the nearest sample of a point in a hole, however wide:
// the bucket grid's ring search costs the square of the hole's radius in
// cells, the tree about its logarithm. Ranges of up to leaf_size points are
// searched point by point.
class PointTree {
public:
    explicit PointTree(std::vector<Sample> const& samples) {
        points_.reserve(samples.size());
        for (Sample const& s : samples) points_.push_back(s.point);
        if (!points_.empty()) build(0, points_.size(), 0);
    }

    // The smallest squared distance from p to a sample, if below `best`;
    // `found` is then set to that sample.
    double nearest_squared(Point2 p, double best, Point2& found) const {
        if (nodes_.empty()) return best;
        std::size_t stack[128];
        std::size_t top = 0;
        stack[top++] = 0;
        while (top > 0) {
            Node const& node = nodes_[stack[--top]];
            if (top > 0 && box_distance(node, p) >= best) continue;
            if (node.left == 0) {
                for (std::size_t k = node.begin; k < node.end; ++k)
                    if (double const d2 = squared_length(points_[k] - p); d2 < best) {
                        best = d2;
                        found = points_[k];
                    }
                continue;
            }
            // The nearer child last, so that it is searched first; a child
            // wholly beyond the best distance so far is not kept at all.
            double const left = box_distance(nodes_[node.left], p), right = box_distance(nodes_[node.right], p);
            bool const left_nearer = left < right;
            if ((left_nearer ? right : left) < best) stack[top++] = left_nearer ? node.right : node.left;
            if ((left_nearer ? left : right) < best) stack[top++] = left_nearer ? node.left : node.right;
        }
        return best;
    }

private:
    static constexpr std::size_t leaf_size = 8;

    struct Node {
        double x0, y0, x1, y1;       // the tight box of the node's points
        std::size_t begin, end;      // its range of points_
        std::size_t left = 0, right = 0;  // its children; 0 (the root) for a leaf
    };

    static double box_distance(Node const& n, Point2 p) {
        double const dx = p.x < n.x0 ? n.x0 - p.x : p.x > n.x1 ? p.x - n.x1 : 0.0;
        double const dy = p.y < n.y0 ? n.y0 - p.y : p.y > n.y1 ? p.y - n.y1 : 0.0;
        return dx * dx + dy * dy;
    }

    // Splits at the median along the box's longer side; the depth stays near
    // log2 of the number of samples.
    std::size_t build(std::size_t begin, std::size_t end, int depth) {
        std::size_t const index = nodes_.size();
        nodes_.push_back({0, 0, 0, 0, begin, end, 0, 0});
        double x0 = points_[begin].x, x1 = x0, y0 = points_[begin].y, y1 = y0;
        for (std::size_t k = begin + 1; k < end; ++k) {
            x0 = std::min(x0, points_[k].x), x1 = std::max(x1, points_[k].x);
            y0 = std::min(y0, points_[k].y), y1 = std::max(y1, points_[k].y);
        }
        nodes_[index].x0 = x0, nodes_[index].y0 = y0, nodes_[index].x1 = x1, nodes_[index].y1 = y1;
        if (end - begin <= leaf_size) return index;
        bool const along_x = x1 - x0 >= y1 - y0;
        std::size_t const middle = begin + (end - begin) / 2;
        std::nth_element(points_.begin() + static_cast<long>(begin), points_.begin() + static_cast<long>(middle),
                         points_.begin() + static_cast<long>(end),
                         [along_x](Point2 a, Point2 b) { return along_x ? a.x < b.x : a.y < b.y; });
        std::size_t const left = build(begin, middle, depth + 1);
        std::size_t const right = build(middle, end, depth + 1);
        nodes_[index].left = left;
        nodes_[index].right = right;
        return index;
    }

    std::vector<Point2> points_;
    std::vector<Node> nodes_;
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
            // Only the points within the radius: the square's corners are
            // settled by nearer samples or searched.
            double const half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            long const from = std::max(i0, static_cast<long>(std::ceil(s.point.x - half)));
            long const to = std::min(i1, static_cast<long>(std::floor(s.point.x + half)));
            for (long i = from; i <= to; ++i) {
                double const dx = xs[static_cast<std::size_t>(i)] - s.point.x;
                row[i] = std::min(row[i], dx * dx + dy * dy);
            }
        }
    }
    // A point left beyond the radius may have its nearest sample outside
    // every square that reached it.
    PointTree const tree(samples);
    Point2 last_found{infinity, infinity};  // the nearest sample of the last point searched
    for (long j = 0; j < ny; ++j)
        for (long i = 0; i < nx; ++i) {
            double& n = nearest[static_cast<std::size_t>(j * nx + i)];
            if (n <= radius * radius) continue;
            Point2 const p{xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)]};
            // The last point's nearest sample is usually this one's too, or
            // nearly: its distance, a hair more, bounds the search.
            n = std::min(n, squared_length(p - last_found) * (1.0 + 1e-9));
            n = tree.nearest_squared(p, n, last_found);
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
    Sample const* previous = nullptr;
    double previous_spacing = infinity;  // in domain units
    for (Sample const& s : samples) {
        if (report.lines > 1) {
            // The nearest other line is at most as much farther than from the
            // sample before on the same line as that sample is away; a hair
            // more keeps rounding from hiding the true value.
            double bound = infinity;
            if (previous && previous->line == s.line) {
                double const b = previous_spacing + std::sqrt(squared_length(s.point - previous->point));
                bound = b * b * (1.0 + 1e-9);
            }
            double const n = grid.nearest_squared(s.point, [&s](Sample const& o) { return o.line != s.line; }, bound);
            previous_spacing = std::sqrt(n);
            previous = &s;
            spacing.push_back(previous_spacing / d);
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
