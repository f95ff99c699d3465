#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

namespace corvane::detail {

// Stroke widths of a tapered streamline of n points: from 0.1 the width
// climbs by 1.8 / q for each of the points 2 .. q (q = n / 4, rounded down),
// holds while the point number stays at most 3q, then falls by the same step
// per point, and is kept within 0.1 .. 1.9. The segment into point k is
// stroked with the width reached at point k - 1; a streamline of fewer than
// 4 points (q = 0) keeps 0.1 throughout, its infinite step clamped away.
// This is the saved files' rule; the view tapers by ScreenTaperedWidth.
class TaperedWidth {
public:
    static constexpr double thinnest = 0.1;
    static constexpr double thickest = 1.9;

    explicit TaperedWidth(std::size_t point_count)
        : quarter_(point_count / 4),
          step_(quarter_ == 0 ? std::numeric_limits<double>::infinity() : 1.8 / static_cast<double>(quarter_)) {}

    // The width for the next segment.
    double width() const { return width_; }

    // Moves on to point k (numbered from 1, k >= 2) and returns its width.
    double advance_to(std::size_t k) {
        if (k <= quarter_) width_ += step_;
        else if (k > 3 * quarter_) width_ -= step_;
        width_ = std::clamp(width_, thinnest, thickest);
        return width_;
    }

private:
    std::size_t quarter_;
    double step_;
    double width_ = thinnest;
};

}  // namespace corvane::detail
