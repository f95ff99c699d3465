#include "render/field_magnitude.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::render {

namespace {

// The samples' lengths; NaN for a masked sample. hypot of an infinity is
// infinite even beside a NaN: both are masked.
std::vector<double> lengths_of(std::vector<Vector2> const& samples) {
    std::vector<double> lengths;
    lengths.reserve(samples.size());
    for (Vector2 const v : samples) {
        double const length = std::hypot(v.x, v.y);
        bool const masked = !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(length);
        lengths.push_back(masked ? std::numeric_limits<double>::quiet_NaN() : length);
    }
    return lengths;
}

}  // namespace

FieldMagnitude::FieldMagnitude(RegularGridField const& field) : FieldMagnitude(field, lengths_of(field.samples())) {}

FieldMagnitude::FieldMagnitude(RegularGridField const& field, std::vector<double> values)
    : lengths_(std::move(values)),
      x_samples_(field.x_samples()),
      y_samples_(field.y_samples()),
      width_(field.width()),
      height_(field.height()),
      minimum_(std::numeric_limits<double>::quiet_NaN()),
      maximum_(std::numeric_limits<double>::quiet_NaN()) {
    std::vector<Vector2> const& samples = field.samples();
    lengths_.resize(samples.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        double& value = lengths_[k];
        if (!std::isfinite(value) || !std::isfinite(samples[k].x) || !std::isfinite(samples[k].y)) {
            value = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        // fmin/fmax skip the NaN the extremes start from.
        minimum_ = std::fmin(minimum_, value);
        maximum_ = std::fmax(maximum_, value);
    }
}

bool within_rounding(double low, double high) {
    return high - low <= 8.0 * std::numeric_limits<double>::epsilon() * std::fabs(high);
}

double FieldMagnitude::at(Point2 p) const {
    if (!(p.x >= 0.0 && p.x <= width_ && p.y >= 0.0 && p.y <= height_)) return std::numeric_limits<double>::quiet_NaN();
    double const gx = p.x / width_ * (x_samples_ - 1);
    double const gy = p.y / height_ * (y_samples_ - 1);
    // The last column and row are reached from the cell before them.
    std::int32_t const i = std::min(static_cast<std::int32_t>(gx), x_samples_ - 2);
    std::int32_t const j = std::min(static_cast<std::int32_t>(gy), y_samples_ - 2);
    double const tx = gx - i;
    double const ty = gy - j;
    std::size_t const row =
        static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples_) + static_cast<std::size_t>(i);
    std::size_t const above = row + static_cast<std::size_t>(x_samples_);
    double const bottom = lengths_[row] + tx * (lengths_[row + 1] - lengths_[row]);
    double const top = lengths_[above] + tx * (lengths_[above + 1] - lengths_[above]);
    double const value = bottom + ty * (top - bottom);
    // A masked corner is NaN and makes the sum NaN, even with weight 0.
    if (!std::isnan(value)) return value;
    // The land is each masked node's square of half a cell: NaN where the
    // nearest corner is masked; elsewhere the unmasked corners' bilinear
    // weights, scaled to add up to 1, up to the boundary half-way between a
    // water node and a land node.
    double const corners[4] = {lengths_[row], lengths_[row + 1], lengths_[above], lengths_[above + 1]};
    double const weights[4] = {(1.0 - tx) * (1.0 - ty), tx * (1.0 - ty), (1.0 - tx) * ty, tx * ty};
    if (std::isnan(corners[(ty < 0.5 ? 0 : 2) + (tx < 0.5 ? 0 : 1)])) return value;
    double sum = 0.0, weight = 0.0;
    for (int k = 0; k < 4; ++k) {
        if (std::isnan(corners[k])) continue;
        sum += weights[k] * corners[k];
        weight += weights[k];
    }
    return sum / weight;
}

}  // namespace corvane::render
