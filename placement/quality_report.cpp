// The quality figures of a placement.
//
// Spacing and self-closeness are answered from a bucket grid over the domain,
// searched ring by ring outward from the query's cell until no farther ring
// can hold anything closer; coverage has its own file (coverage.cpp). Every
// figure is one search per sample or grid point, independent of the others,
// so the searches run on all cores; the answers are the same on any number.

#include "placement/quality_report.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>

#include "geometry/predicates.h"
#include "placement/coverage.h"
#include "placement/density_energy.h"
#include "placement/parallel_parts.h"
#include "placement/quantile.h"
#include "placement/sample_search.h"

namespace corvane {

namespace {

using detail::quantile;
using detail::Sample;
using detail::SampleGrid;
using detail::Workers;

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
std::vector<Sample> resample_lines(std::vector<Streamline const*> const& lines, std::vector<double>& lengths,
                                   Workers& workers) {
    std::vector<std::size_t> first(lines.size() + 1, 0);
    lengths.assign(lines.size(), 0.0);
    workers.split(lines.size(), 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::size_t count = 0;
            lengths[k] = resample(*lines[k], static_cast<long>(k), [&count](Sample const&) { ++count; });
            first[k + 1] = count;
        }
    });
    for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    std::vector<Sample> samples(first.back());
    workers.split(lines.size(), 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::size_t at = first[k];
            resample(*lines[k], static_cast<long>(k), [&](Sample const& sample) { samples[at++] = sample; });
        }
    });
    return samples;
}

// Summed line by line, in line order, whatever the number of threads.
double direction_error(std::vector<Streamline> const& streamlines, RegularGridField const& field, Workers& workers) {
    std::vector<double> sums(streamlines.size(), 0.0);
    std::vector<long> counts(streamlines.size(), 0);
    workers.split(streamlines.size(), 16, [&](std::size_t begin, std::size_t end) {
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

// The first step of a line, and its last, from its samples [first, last).
// A line comes round to its start when its last step runs on into its first.
// One that ends on the border left the domain there and comes round to
// nothing, however near its other end.
double loop_gap(std::vector<Sample> const& samples, std::size_t first, std::size_t last, double length, double d,
                RegularGridField const& field) {
    if (last - first < 3 || length < 3.0 * d) return 0.0;
    Point2 const start = samples[first].point, end = samples[last - 1].point;
    auto on_border = [&field](Point2 p) {
        return p.x <= 0.0 || p.y <= 0.0 || p.x >= field.width() || p.y >= field.height();
    };
    if (on_border(start) || on_border(end)) return 0.0;
    double const gap = distance(start, end);
    if (gap > d) return 0.0;
    Vector2 const a = samples[first + 1].point - start, b = end - samples[last - 2].point;
    double const along = a.x * b.x + a.y * b.y;
    if (!(along > 0.5 * std::sqrt(squared_length(a) * squared_length(b)))) return 0.0;
    // Heading at its start, not passing beside it, as a spiral does.
    Vector2 const to_start = start - end;
    double const b_length = std::sqrt(squared_length(b));
    double const ahead = (b.x * to_start.x + b.y * to_start.y) / b_length;
    double const aside = std::abs(b.x * to_start.y - b.y * to_start.x) / b_length;
    return gap <= 1.0 || (ahead > 0.0 && aside <= 0.25 * d) ? gap / d : 0.0;
}

}  // namespace

QualityReport quality_report(std::vector<Streamline> const& streamlines, RegularGridField const& field,
                             double separating_distance) {
    double const d = separating_distance;
    QualityReport report;
    Workers workers;
    std::vector<Streamline const*> lines;
    for (Streamline const& s : streamlines)
        if (s.size() >= 2) lines.push_back(&s);
    std::vector<double> lengths;
    std::vector<Sample> const samples = resample_lines(lines, lengths, workers);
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
    workers.split(samples.size(), 256, [&](std::size_t first, std::size_t last) {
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
    detail::Coverage const covered = detail::coverage(samples, grid, field, d, workers);
    report.cov_max = covered.max;
    report.cov_p99 = covered.p99;
    report.dir_err = direction_error(streamlines, field, workers);
    report.density_energy = detail::density_energy(lines, field, d, workers);
    for (std::size_t first = 0, last = 0; first < samples.size(); first = last) {
        long const line = samples[first].line;
        while (last < samples.size() && samples[last].line == line) ++last;
        report.loop_gap = std::max(
            report.loop_gap, loop_gap(samples, first, last, shapes[static_cast<std::size_t>(line)].length, d, field));
    }
    return report;
}

std::string format_quality_report(QualityReport const& r) {
    std::ostringstream text;
    if (r.lines == 0) {
        // Nothing to measure: an infinite coverage or a NaN direction error
        // would read as a figure. The names stay, so a reader finds each one.
        text << "lines 0\n";
        for (char const* name : {"mean_len", "short_frac", "sp_med", "sp_p5", "cov_max", "cov_p99", "dir_err",
                                 "self_close", "density_energy", "loop_gap"})
            text << name << " none\n";
        return text.str();
    }
    text << "lines " << r.lines << '\n'
         << "mean_len " << r.mean_len << '\n'
         << "short_frac " << r.short_frac << '\n'
         << "sp_med " << r.sp_med << '\n'
         << "sp_p5 " << r.sp_p5 << '\n'
         << "cov_max " << r.cov_max << '\n'
         << "cov_p99 " << r.cov_p99 << '\n'
         << "dir_err " << r.dir_err << '\n'
         << "self_close " << r.self_close << '\n'
         << "density_energy " << r.density_energy << '\n'
         << "loop_gap " << r.loop_gap << '\n';
    return text.str();
}

}  // namespace corvane
