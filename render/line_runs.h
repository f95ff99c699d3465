#pragma once

#include <cstddef>
#include <vector>

#include "render/figure.h"

namespace corvane::render::detail {

// A stretch of one streamline drawn in one colour: points first .. last
// (last > first), neighbouring runs sharing their end point.
struct LineRun {
    std::size_t first;
    std::size_t last;
    int colour_index;  // as Figure::colour_index_at
};

// The runs of a streamline: one for the whole line in a plain colour; with
// colour by magnitude, a new run wherever the colormap entry at the middle of
// a segment changes. A line of fewer than two points has none.
inline void line_runs(Figure const& figure, std::vector<Point2> const& points, std::vector<LineRun>& runs) {
    runs.clear();
    if (points.size() < 2) return;
    if (!figure.style().colour_by_magnitude) {
        runs.push_back({0, points.size() - 1, -1});
        return;
    }
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        Point2 const middle{0.5 * (points[k].x + points[k + 1].x), 0.5 * (points[k].y + points[k + 1].y)};
        int const index = figure.colour_index_at(middle);
        if (!runs.empty() && runs.back().colour_index == index) runs.back().last = k + 1;
        else runs.push_back({k, k + 1, index});
    }
}

}  // namespace corvane::render::detail
