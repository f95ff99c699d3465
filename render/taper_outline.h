#pragma once

#include <span>
#include <vector>

#include "geometry/point.h"

namespace corvane::render {

// The full width at each point of a tapered streamline of n points: the rule
// of the tapered PostScript file (0.1 at the first point, growing over the
// first quarter, shrinking over the last, within 0.1 .. 1.9), point k
// taking the width that file strokes the segment leaving point k with; every
// width is multiplied by `scale`.
std::vector<double> tapered_point_widths(std::size_t n, double scale);

// The same for every streamline at once, end to end in one array, for
// drawings that visit the streamlines' runs colour by colour and so come
// back to each streamline many times.
class TaperedWidths {
public:
    TaperedWidths(std::span<std::vector<Point2> const> streamlines, double scale);
    std::span<double const> of(std::size_t streamline) const {
        return {widths_.data() + first_[streamline], first_[streamline + 1] - first_[streamline]};
    }

private:
    std::vector<double> widths_;
    std::vector<std::size_t> first_;
};

// The two sides of a line of varying width: left[k] and right[k] lie half the
// width at point k away from it, across the line's direction there (the mean
// of its neighbouring segments' directions). Left is to the left when going
// from the first point to the last. The closed outline is left forwards, the
// half circle round the last point, right backwards and the half circle round
// the first point; a point that repeats the one before it keeps the direction
// of the segment before.
void outline_sides(std::span<Point2 const> points, std::span<double const> widths, std::vector<Point2>& left,
                   std::vector<Point2>& right);

}  // namespace corvane::render
