#pragma once

// Nearest-sample searches over the samples of a placement's lines, for the
// quality report: a bucket grid for searches that end near their start
// (spacing, self-closeness) and a 2-d tree for those that may have to cross
// a wide hole (coverage).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/point.h"

namespace corvane::detail {

struct Sample {
    Point2 point;
    double arc;  // arc length from the line's first point
    long line;   // index among the lines
};

// Samples bucketed by square cells of side `cell`, in sample order within a cell.
class SampleGrid {
public:
    SampleGrid(std::vector<Sample> const& samples, double width, double height, double cell)
        : samples_(samples),
          cell_(cell),
          columns_(static_cast<long>(width / cell) + 1),
          rows_(static_cast<long>(height / cell) + 1) {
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
    double nearest_squared(Point2 p, Accept accept, double best = std::numeric_limits<double>::infinity()) const {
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
    explicit PointTree(std::vector<Point2> points) : points_(std::move(points)) {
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
        double x0, y0, x1, y1;            // the tight box of the node's points
        std::size_t begin, end;           // its range of points_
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

}  // namespace corvane::detail
