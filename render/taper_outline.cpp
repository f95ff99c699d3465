/*
 * Steps a detail::TaperedWidth along streamlines to get a width per point, for one line or for
 * many packed end to end. outline_sides then pairs such widths with points by index and offsets
 * each point to both sides, so the widths must cover at least as many points as the line has.
 */
#include "render/taper_outline.h"

#include <cmath>

#include "export/tapered_width.h"

namespace corvane::render {

std::vector<double> tapered_point_widths(std::size_t n, double scale) {
    std::vector<double> widths;
    widths.reserve(n);
    corvane::detail::TaperedWidth taper(n);
    for (std::size_t k = 1; k <= n; ++k) widths.push_back(scale * (k == 1 ? taper.width() : taper.advance_to(k)));
    return widths;
}

// first_ gets one entry more than there are streamlines, so of() can read a length as the
// difference of two neighbours. Lengths 3, 0 and 2 give 0, 3, 3, 5, the empty streamline an empty
// span.
TaperedWidths::TaperedWidths(std::span<std::vector<Point2> const> streamlines, double scale) {
    first_.reserve(streamlines.size() + 1);
    first_.push_back(0);
    std::size_t total = 0;
    for (auto const& streamline : streamlines) total += streamline.size();
    widths_.reserve(total);
    for (auto const& streamline : streamlines) {
        corvane::detail::TaperedWidth taper(streamline.size());
        for (std::size_t k = 1; k <= streamline.size(); ++k)
            widths_.push_back(scale * (k == 1 ? taper.width() : taper.advance_to(k)));
        first_.push_back(widths_.size());
    }
}

namespace {

Vector2 unit_direction(Point2 from, Point2 to) {
    double const dx = to.x - from.x, dy = to.y - from.y;
    double const length = std::hypot(dx, dy);
    return length > 0.0 ? Vector2{dx / length, dy / length} : Vector2{0.0, 0.0};
}

bool is_zero(Vector2 v) { return v.x == 0.0 && v.y == 0.0; }

}  // namespace

void outline_sides(std::span<Point2 const> points, std::span<double const> widths, std::vector<Point2>& left,
                   std::vector<Point2>& right) {
    left.clear();
    right.clear();
    std::size_t const n = points.size();
    left.reserve(n);
    right.reserve(n);
    Vector2 before{1.0, 0.0};  // the direction of the last segment of nonzero length
    // Looking ahead gives repeated points at the start the direction of the first real segment. If
    // all points coincide, (1, 0) stays and the division by length below still works.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        Vector2 const d = unit_direction(points[k], points[k + 1]);
        if (!is_zero(d)) {
            before = d;
            break;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        Vector2 after = k + 1 < n ? unit_direction(points[k], points[k + 1]) : before;
        if (is_zero(after)) after = before;
        Vector2 across{before.x + after.x, before.y + after.y};
        // A line that turns straight back has no mean direction.
        if (is_zero(across) || k == 0) across = k == 0 ? after : before;
        double const length = std::hypot(across.x, across.y);
        // Dividing by the length of across makes the offset exactly half the width. Along +x with
        // width 2, an inner point has across (2, 0), half 0.5, and left lies 1 higher in y.
        double const half = 0.5 * widths[k] / length;
        left.emplace_back(points[k].x - across.y * half, points[k].y + across.x * half);
        right.emplace_back(points[k].x + across.y * half, points[k].y - across.x * half);
        before = after;
    }
}

}  // namespace corvane::render
