#pragma once

#include <cstdint>
#include <vector>

#include "field/regular_grid_field.h"

namespace corvane::render {

// The field's speed for colouring: the lengths of the raw samples,
// interpolated bilinearly in the cells of the grid in the same way as the
// field's direction (so that the two agree at the nodes and along the
// borders). A non-finite sample marks its node as masked. The land is each
// masked node's square of half a cell round it (the boundary half-way
// between a water node and a land node): it has no magnitude (NaN) and is
// left blank; the rest of a cell with masked corners takes the bilinear
// weights of its unmasked corners, scaled to add up to 1.
class FieldMagnitude {
public:
    explicit FieldMagnitude(RegularGridField const& field);
    // Any other scalar on the field's nodes, in the same way: `values` in the
    // samples' order, a non-finite value masking its node like a masked sample.
    FieldMagnitude(RegularGridField const& field, std::vector<double> values);

    // At a point of the field's domain; NaN outside it or on the land.
    double at(Point2 p) const;

    // The smallest and largest length over the unmasked nodes; both NaN when
    // every node is masked.
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

private:
    std::vector<double> lengths_;  // the grid's node order, NaN = masked
    std::int32_t x_samples_;
    std::int32_t y_samples_;
    double width_;
    double height_;
    double minimum_;
    double maximum_;
};

// Whether magnitudes from `low` to `high` are one value as far as doubles
// can tell: they differ by at most 8 times the double's epsilon times
// `high` (a few units in its last place), as much as rounding leaves after a
// few operations. The lengths of unit vectors come out as 1 plus or minus a
// few 1e-16, and spreading that noise over a colormap paints the rounding
// instead of the field.
bool within_rounding(double low, double high);

// A per-axis scale and shift from the picture's coordinates to the field's
// domain: the identity when the picture is drawn in domain units, the
// inverse of the data frame when it is drawn in the data's own coordinates.
struct PictureToField {
    double scale_x = 1.0, offset_x = 0.0;
    double scale_y = 1.0, offset_y = 0.0;

    Point2 operator()(Point2 p) const { return {p.x * scale_x + offset_x, p.y * scale_y + offset_y}; }
};

}  // namespace corvane::render
