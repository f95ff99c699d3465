#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "render/cairo_support.h"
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

// Points per stroke or fill of a vector drawing: cairo's cost per point
// grows with the size of the path it converts at once (one path of a million
// points takes several times as long as sixty of sixteen thousand), while
// each call has a fixed cost; this is where the two meet on a 4000-pixel
// picture. The PDF written without cairo keeps the same paths, so that both
// look the same where lines overlap.
constexpr std::size_t batch_points = 16384;

// A run of one streamline.
struct Stretch {
    std::size_t streamline;
    LineRun run;
};

// Every run of every streamline, sorted into one list per colour: index + 1,
// 0 being the plain colour.
using ByColour = std::array<std::vector<Stretch>, 257>;

inline ByColour runs_by_colour(Figure const& figure) {
    auto const& streamlines = figure.geometry().streamlines;
    ByColour by_colour;
    std::vector<LineRun> runs;
    for (std::size_t s = 0; s < streamlines.size(); ++s) {
        line_runs(figure, streamlines[s], runs);
        for (LineRun const& run : runs) by_colour[static_cast<std::size_t>(run.colour_index + 1)].push_back({s, run});
    }
    return by_colour;
}

// A run costs a PDF about a dozen compressed bytes (a move and a line at
// the least), a pixel of the smooth magnitude raster about a third of one:
// the raster pays when there are more runs than a thirtieth of its pixels,
// as in a dense placement, whose colour changes at nearly every segment.
// The runs are counted only until they reach that many.
inline bool runs_outweigh_raster(Figure const& figure) {
    auto const [columns, rows] = raster_size(figure);
    double const enough = static_cast<double>(columns) * rows / 32.0;
    std::size_t count = 0;
    std::vector<LineRun> runs;
    for (std::vector<Point2> const& points : figure.geometry().streamlines) {
        line_runs(figure, points, runs);
        count += runs.size();
        if (static_cast<double>(count) > enough) return true;
    }
    return false;
}

}  // namespace corvane::render::detail
