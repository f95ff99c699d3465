// The quality figures of a placement.
//
// Spacing and self-closeness are answered from a bucket grid over the domain,
// searched ring by ring outward from the query's cell until no farther ring
// can hold anything closer. Coverage asks for the nearest sample of several
// hundred thousand grid points, far more points than samples, so
// it is computed the other way round: each sample lowers the distances of the
// grid points in a small disc around it, which settles every point whose
// nearest sample lies within that disc's radius; only the points left
// farther than that (inside holes) are searched, in a 2-d tree
// (sample_search.h).

#include "placement/quality_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "geometry/predicates.h"
#include "placement/sample_search.h"

namespace corvane {

namespace {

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

// Appends the samples of one line: its first point, a point every 1 unit of
// arc length, and its last point. Returns the line's length.
double resample(Streamline const& s, long line, std::vector<Sample>& out) {
    out.push_back({s.front(), 0.0, line});
    double arc = 0.0;   // arc length at the start of the current segment
    double next = 1.0;  // arc length of the next sample to place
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

void coverage(std::vector<Sample> const& samples, RegularGridField const& field, double d, QualityReport& report) {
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
    // every disc that reached it.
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

}  // namespace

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
            double const n = grid.nearest_squared(
                s.point, [&s](Sample const& o) { return o.line != s.line; }, bound);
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

}  // namespace corvane
