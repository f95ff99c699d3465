#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/point.h"

namespace corvane::render::detail {

// Whether every point strictly between `from` and `to` lies within
// `tolerance` of the chord between them; a point beyond either end of the
// chord (the line turned back) fails.
inline bool chord_holds(std::vector<Point2> const& points, std::size_t from, std::size_t to, double tolerance) {
    Point2 const a = points[from], b = points[to];
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const length = std::hypot(dx, dy);
    for (std::size_t i = from + 1; i < to; ++i) {
        double const ax = points[i].x - a.x, ay = points[i].y - a.y;
        // Distance from the chord's line, or from a when the chord is a point.
        double const along = length > 0.0 ? (ax * dx + ay * dy) / length : 0.0;
        double const off = length > 0.0 ? std::abs(ax * dy - ay * dx) / length : std::hypot(ax, ay);
        if (off > tolerance || along < -tolerance || along > length + tolerance) return false;
    }
    return true;
}

// The points of points[first .. last] a drawing keeps after the first, in
// order, each handed to `line_to`: those that lie within `tolerance` of the
// chord past them are left out (0 keeps every point). A dense placement has
// several points per pixel, and a drawing's time and a file's size grow with
// the points, not the pixels. The chord is tried over at most `window`
// points so that the check stays cheap; the last point is always kept.
template <class LineTo>
void for_each_kept_point(std::vector<Point2> const& points, std::size_t first, std::size_t last, double tolerance,
                         LineTo&& line_to) {
    if (tolerance <= 0.0) {
        for (std::size_t k = first + 1; k <= last; ++k) line_to(points[k]);
        return;
    }
    constexpr std::size_t window = 16;
    for (std::size_t k = first; k < last;) {
        std::size_t j = k + 1;
        while (j < last && j + 1 - k <= window && chord_holds(points, k, j + 1, tolerance)) ++j;
        line_to(points[j]);
        k = j;
    }
}

}  // namespace corvane::render::detail
