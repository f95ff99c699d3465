#pragma once

// The segments of the lines placed so far, bucketed by square cells, for
// the test of a user seed against them: whether any lies nearer than a
// distance. Lines are added as they are placed; nothing is ever removed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/point.h"

namespace corvane::detail {

class SegmentGrid {
public:
    // Cells of at least `cell` units, and at most 256 to a side, over the box.
    SegmentGrid(Point2 low, Point2 high, double cell) : low_(low) {
        double const longer = std::max(high.x - low.x, high.y - low.y);
        cell_ = std::max(cell, longer / 256.0);
        columns_ = static_cast<long>((high.x - low.x) / cell_) + 1;
        rows_ = static_cast<long>((high.y - low.y) / cell_) + 1;
        cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    }

    void add(std::span<Point2 const> line) {
        std::uint32_t const first = static_cast<std::uint32_t>(points_.size());
        points_.insert(points_.end(), line.begin(), line.end());
        // A line of one point is a segment of length 0.
        std::size_t const segments = line.size() > 1 ? line.size() - 1 : line.size();
        for (std::size_t k = 0; k < segments; ++k) {
            Point2 const a = line[k], b = line[std::min(k + 1, line.size() - 1)];
            for (long y = row_of(std::min(a.y, b.y)); y <= row_of(std::max(a.y, b.y)); ++y)
                for (long x = column_of(std::min(a.x, b.x)); x <= column_of(std::max(a.x, b.x)); ++x)
                    cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(
                        {first + static_cast<std::uint32_t>(k), line.size() == 1});
        }
    }

    // Whether a segment lies nearer than `distance` to q.
    bool any_nearer(Point2 q, double distance) const {
        double const limit = distance * distance;
        for (long y = row_of(q.y - distance); y <= row_of(q.y + distance); ++y)
            for (long x = column_of(q.x - distance); x <= column_of(q.x + distance); ++x)
                for (Segment const s : cells_[static_cast<std::size_t>(y * columns_ + x)])
                    if (squared_distance(q, s) < limit) return true;
        return false;
    }

private:
    struct Segment {
        std::uint32_t start;  // the index of its first point
        bool single;          // a line of one point
    };

    double squared_distance(Point2 q, Segment s) const {
        Point2 const a = points_[s.start];
        if (s.single) return squared_length(q - a);
        Point2 const b = points_[s.start + 1];
        Vector2 const ab = b - a;
        double const length2 = squared_length(ab);
        double t = length2 > 0.0 ? ((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return squared_length(q - (a + ab * t));
    }

    long column_of(double x) const {
        return std::clamp(static_cast<long>(std::floor((x - low_.x) / cell_)), 0L, columns_ - 1);
    }
    long row_of(double y) const {
        return std::clamp(static_cast<long>(std::floor((y - low_.y) / cell_)), 0L, rows_ - 1);
    }

    Point2 low_;
    double cell_ = 1.0;
    long columns_ = 1;
    long rows_ = 1;
    std::vector<Point2> points_;
    std::vector<std::vector<Segment>> cells_;
};

}  // namespace corvane::detail
