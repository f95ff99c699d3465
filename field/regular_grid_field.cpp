#include "field/regular_grid_field.h"

#include <cmath>
#include <utility>

namespace corvane {

RegularGridField::RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples)
    : samples_(std::move(samples)), x_samples_(x_samples), y_samples_(y_samples) {
    // The longer side measures 512; the ratio of the sides is the ratio of the
    // sample counts, not of the numbers of intervals.
    double const xs = static_cast<double>(x_samples);
    double const ys = static_cast<double>(y_samples);
    if (x_samples > y_samples) {
        width_ = 512.0;
        height_ = ys / xs * 512.0;
    } else {
        height_ = 512.0;
        width_ = xs / ys * 512.0;
    }
}

Vector2 RegularGridField::direction_at(Point2 p) const {
    double const gx = p.x / width_ * static_cast<double>(x_samples_ - 1);
    double const gy = p.y / height_ * static_cast<double>(y_samples_ - 1);
    std::int32_t i = static_cast<std::int32_t>(gx);
    std::int32_t j = static_cast<std::int32_t>(gy);
    // On the right and top borders use the cell before the border, so that
    // column i + 1 (row j + 1) stays inside the grid: there tx (ty) is 1.
    if (i >= x_samples_ - 1) i = x_samples_ - 2;
    if (j >= y_samples_ - 1) j = y_samples_ - 2;
    double const tx = gx - static_cast<double>(i);
    double const ty = gy - static_cast<double>(j);

    std::size_t const row = static_cast<std::size_t>(x_samples_);
    std::size_t const k = static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
    Vector2 const s00 = samples_[k];
    Vector2 const s10 = samples_[k + 1];
    Vector2 const s01 = samples_[k + row];
    Vector2 const s11 = samples_[k + row + 1];

    double const bottom_x = s00.x + tx * (s10.x - s00.x);
    double const top_x = s01.x + tx * (s11.x - s01.x);
    double const vx = bottom_x + ty * (top_x - bottom_x);
    double const bottom_y = s00.y + tx * (s10.y - s00.y);
    double const top_y = s01.y + tx * (s11.y - s01.y);
    double const vy = bottom_y + ty * (top_y - bottom_y);

    double const k_inv = 1.0 / std::sqrt(vx * vx + vy * vy);
    return {vx * k_inv, vy * k_inv};
}

} // namespace corvane
