#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point.h"

// A 2D vector field sampled on a regular grid.
//
// Grid layout: sample (column i, row j) is samples[j * x_samples + i]; rows of
// constant j are contiguous. Column 0 lies on the left edge of the domain,
// row 0 on the bottom edge. The longer side of the domain measures 512
// domain units; the other follows from the ratio of the sample counts.

namespace corvane {

struct DomainRectangle {
    Point2 min_corner;
    Point2 max_corner;
};

class RegularGridField {
public:
    // Takes the samples in storage order (row by row); x_samples and
    // y_samples must both be at least 2 and samples.size() their product.
    RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples);

    // The unit field direction at p, for 0 <= p.x <= width and 0 <= p.y <= height.
    // A zero interpolated vector gives NaN components.
    Vector2 direction_at(Point2 p) const;

    // Closed domain test; a NaN coordinate is outside.
    bool is_in_domain(Point2 p) const {
        return p.x >= 0.0 && p.x <= width_ && p.y >= 0.0 && p.y <= height_;
    }

    DomainRectangle bounding_box() const { return {{0.0, 0.0}, {width_, height_}}; }

    double width() const { return width_; }
    double height() const { return height_; }
    std::int32_t x_samples() const { return x_samples_; }
    std::int32_t y_samples() const { return y_samples_; }
    Vector2 sample(std::int32_t i, std::int32_t j) const {
        return samples_[static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples_) + static_cast<std::size_t>(i)];
    }
    std::vector<Vector2> const& samples() const { return samples_; }

private:
    std::vector<Vector2> samples_;
    std::int32_t x_samples_;
    std::int32_t y_samples_;
    double width_;
    double height_;
};

// Result of reading a .vec file: a complete field, or a message naming the
// file and what is wrong with it. The reader never throws for bad content.
struct VecReadResult {
    std::unique_ptr<RegularGridField> field;
    std::string error;

    explicit operator bool() const { return field != nullptr; }
};

VecReadResult read_vec_file(std::string const& path);

// The same parser over text already in memory; `name` is used in messages.
VecReadResult parse_vec_text(std::string_view text, std::string const& name);

} // namespace corvane
