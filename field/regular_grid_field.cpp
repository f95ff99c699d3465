#include "field/regular_grid_field.h"

#include "field/domain_units.h"
#include "field/gap_filling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

// The direction of v when the plain formula would lose it: v.x² + v.y²
// underflows (tiny samples, say 1e-200, would give an infinite k and send the
// streamline out of the domain) or overflows (huge samples would give k = 0 and
// stop the streamline). A power of two scales exactly, so the result is the
// one the formula gives for the same field at a moderate magnitude. A zero or
// non-finite v keeps the formula's not-a-number answer.
Vector2 rescaled_direction(double vx, double vy) {
    double const largest = std::max(std::fabs(vx), std::fabs(vy));
    if (largest == 0.0 || !std::isfinite(largest)) {
        double const k = 1.0 / std::sqrt(vx * vx + vy * vy);
        return {vx * k, vy * k};
    }
    int exponent = 0;
    std::frexp(largest, &exponent);
    double const sx = std::ldexp(vx, -exponent);
    double const sy = std::ldexp(vy, -exponent);
    double const k = 1.0 / std::sqrt(sx * sx + sy * sy);
    return {sx * k, sy * k};
}

}  // namespace

RegularGridField::RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples)
    : samples_(std::move(samples)), x_samples_(x_samples), y_samples_(y_samples) {
    // The longer side measures domain_long_side; the ratio of the sides is the
    // ratio of the sample counts, not of the numbers of intervals.
    double const xs = static_cast<double>(x_samples);
    double const ys = static_cast<double>(y_samples);
    if (x_samples > y_samples) {
        width_ = domain_long_side;
        height_ = ys / xs * domain_long_side;
    } else {
        height_ = domain_long_side;
        width_ = xs / ys * domain_long_side;
    }
    set_reciprocals();
}

RegularGridField::RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples,
                                   DataFrame frame, std::vector<std::uint8_t> node_mask)
    : samples_(std::move(samples)),
      x_samples_(x_samples),
      y_samples_(y_samples),
      frame_(frame),
      has_frame_(true),
      node_mask_(std::move(node_mask)) {
    // The longer side is set to exactly domain_long_side and the other is the
    // ratio of the extents times it, as the .vec rule does with the counts:
    // a square grid with square cells so gets the .vec field's very domain.
    double const extent_x = static_cast<double>(x_samples - 1) * frame.spacing_x;
    double const extent_y = static_cast<double>(y_samples - 1) * frame.spacing_y;
    if (extent_x >= extent_y) {
        width_ = domain_long_side;
        height_ = extent_y / extent_x * domain_long_side;
        data_per_domain_ = extent_x / domain_long_side;
    } else {
        height_ = domain_long_side;
        width_ = extent_x / extent_y * domain_long_side;
        data_per_domain_ = extent_y / domain_long_side;
    }
    set_reciprocals();
}

namespace {

// 1 / side when side is a power of two whose reciprocal is a normal double
// (so that g / side and g * (1 / side) are the same double for every g), else 0.
double exact_reciprocal(double side) {
    int exponent = 0;
    if (!std::isfinite(side) || std::frexp(side, &exponent) != 0.5) return 0.0;
    double const reciprocal = 1.0 / side;
    return reciprocal >= DBL_MIN && reciprocal <= DBL_MAX ? reciprocal : 0.0;
}

}  // namespace

void RegularGridField::set_reciprocals() {
    width_reciprocal_ = exact_reciprocal(width_);
    height_reciprocal_ = exact_reciprocal(height_);
}

bool RegularGridField::in_masked_node_cell(Point2 p) const {
    if (!is_in_domain(p)) return false;
    double const gx = grid_coordinate(p.x, width_, width_reciprocal_, x_samples_);
    double const gy = grid_coordinate(p.y, height_, height_reciprocal_, y_samples_);
    std::int32_t const i = cell_index(gx, x_samples_);
    std::int32_t const j = cell_index(gy, y_samples_);
    std::size_t const k =
        static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples_) + static_cast<std::size_t>(i);
    return nearest_nodes_masked(k, gx - static_cast<double>(i), gy - static_cast<double>(j));
}

bool RegularGridField::nearest_nodes_masked(std::size_t k, double tx, double ty) const {
    std::size_t const row = static_cast<std::size_t>(x_samples_);
    std::size_t const left = tx <= 0.5 ? 0 : 1;
    std::size_t const right = tx >= 0.5 ? 1 : 0;
    std::size_t const bottom = ty <= 0.5 ? 0 : row;
    std::size_t const top = ty >= 0.5 ? row : 0;
    std::uint8_t const* const m = node_mask_.data() + k;
    return m[bottom + left] && m[bottom + right] && m[top + left] && m[top + right];
}

Vector2 RegularGridField::direction_near_mask(std::size_t k, double tx, double ty) const {
    if (nearest_nodes_masked(k, tx, ty)) return {NAN, NAN};
    // The unmasked corners' share of the blend. Renormalising it (dividing by
    // the sum of their weights, at least 1/4 outside the masked nodes' cells)
    // changes its length, not its direction, so the division is left out.
    std::size_t const row = static_cast<std::size_t>(x_samples_);
    std::size_t const corners[4] = {k, k + 1, k + row, k + row + 1};
    double const weights[4] = {(1.0 - tx) * (1.0 - ty), tx * (1.0 - ty), (1.0 - tx) * ty, tx * ty};
    auto share = [&](double scale) {
        double vx = 0.0, vy = 0.0;
        for (int c = 0; c < 4; ++c) {
            if (node_mask_[corners[c]]) continue;
            vx += weights[c] * (samples_[corners[c]].x * scale);
            vy += weights[c] * (samples_[corners[c]].y * scale);
        }
        return Vector2{vx, vy};
    };
    Vector2 v = share(1.0);
    // As in direction_off_scale: a quarter of the samples cannot overflow the sum.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = share(0.25);
    return rescaled_direction(v.x, v.y);
}

// The slow path reads the cell's samples again rather than being handed them:
// a value passed on would have to outlive the fast path's arithmetic, and the
// compiler then keeps all four samples on the stack, putting a store and a
// reload on the lookup's chain of dependent operations at every call.
Vector2 RegularGridField::direction_off_scale(std::size_t k, double tx, double ty) const {
    std::size_t const row = static_cast<std::size_t>(x_samples_);
    // A masked corner's NaN sample brings every blend in its cells here.
    if (has_mask() && (node_mask_[k] || node_mask_[k + 1] || node_mask_[k + row] || node_mask_[k + row + 1]))
        return direction_near_mask(k, tx, ty);
    Vector2 const s00 = samples_[k];
    Vector2 const s10 = samples_[k + 1];
    Vector2 const s01 = samples_[k + row];
    Vector2 const s11 = samples_[k + row + 1];
    double vx = blend(s00.x, s10.x, s01.x, s11.x, tx, ty);
    double vy = blend(s00.y, s10.y, s01.y, s11.y, tx, ty);
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        // Samples beyond half the largest double overflow the differences of
        // the blend; a quarter of them cannot, and the direction is the same.
        vx = blend(s00.x * 0.25, s10.x * 0.25, s01.x * 0.25, s11.x * 0.25, tx, ty);
        vy = blend(s00.y * 0.25, s10.y * 0.25, s01.y * 0.25, s11.y * 0.25, tx, ty);
    }
    return rescaled_direction(vx, vy);
}

std::size_t RegularGridField::fill_gaps(std::int32_t widest) {
    std::size_t const filled = fill_mask_gaps(samples_, node_mask_, x_samples_, y_samples_, widest);
    if (filled != 0 && std::none_of(node_mask_.begin(), node_mask_.end(), [](std::uint8_t m) { return m != 0; }))
        node_mask_ = {};
    return filled;
}

}  // namespace corvane
