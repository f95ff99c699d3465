#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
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
// domain units; the other follows from the ratio of the sample counts (a
// .vec field) or from the physical extents of the grid (a field read from
// data, which keeps its frame: where its nodes lie in its own coordinates).

namespace corvane {

struct DomainRectangle {
    Point2 min_corner;
    Point2 max_corner;
};

// Where the nodes of a field read from data lie in that data's coordinates.
struct DataFrame {
    double origin_x = 0.0, origin_y = 0.0;    // data coordinates of node (0, 0)
    double spacing_x = 1.0, spacing_y = 1.0;  // data units between neighbouring nodes, > 0
};

class RegularGridField {
public:
    // Takes the samples in storage order (row by row); x_samples and
    // y_samples must both be at least 2 and samples.size() their product.
    RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples);

    // A field read from data. Its domain is (nx - 1) * dx by (ny - 1) * dy,
    // scaled by one factor so that the longer side measures domain_long_side:
    // the physical aspect ratio survives, so non-square cells come out right.
    // node_mask is empty (nothing masked) or one byte per sample in the
    // samples' order, 1 = masked. Masked samples must be stored as NaN (see
    // is_in_masked_cell for what the mask covers). The frame's spacings must
    // be positive and the extents finite (the readers check both).
    RegularGridField(std::vector<Vector2> samples, std::int32_t x_samples, std::int32_t y_samples, DataFrame frame,
                     std::vector<std::uint8_t> node_mask);

    // The unit field direction at p, for 0 <= p.x <= width and 0 <= p.y <= height:
    // the bilinear blend of the four corners of the grid cell around p. A
    // zero interpolated vector gives NaN components. In a cell with masked
    // corners the blend is taken over its unmasked corners alone, their
    // weights renormalised to sum to 1, which keeps the direction continuous
    // across every cell border; in a masked node's cell (is_in_masked_cell)
    // the direction is NaN.
    // Defined below, inline: the integrator chains two lookups a step, each
    // on the other's result, and a call handed the vector back through the
    // stack, a store and two reloads on that chain twice a step.
    Vector2 direction_at(Point2 p) const;

    // Closed domain test; a NaN coordinate is outside.
    bool is_in_domain(Point2 p) const { return p.x >= 0.0 && p.x <= width_ && p.y >= 0.0 && p.y <= height_; }

    DomainRectangle bounding_box() const { return {{0.0, 0.0}, {width_, height_}}; }

    double width() const { return width_; }
    double height() const { return height_; }
    std::int32_t x_samples() const { return x_samples_; }
    std::int32_t y_samples() const { return y_samples_; }
    Vector2 sample(std::int32_t i, std::int32_t j) const {
        return samples_[static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples_) +
                        static_cast<std::size_t>(i)];
    }
    std::vector<Vector2> const& samples() const { return samples_; }

    // The data frame; without one (a .vec field) the default frame, the
    // identity conversions and a factor of 1.
    bool has_frame() const { return has_frame_; }
    DataFrame const& frame() const { return frame_; }
    double data_units_per_domain_unit() const { return data_per_domain_; }
    Point2 domain_to_data(Point2 p) const {
        if (!has_frame_) return p;
        return {frame_.origin_x + p.x * data_per_domain_, frame_.origin_y + p.y * data_per_domain_};
    }
    Point2 data_to_domain(Point2 p) const {
        if (!has_frame_) return p;
        return {(p.x - frame_.origin_x) / data_per_domain_, (p.y - frame_.origin_y) / data_per_domain_};
    }

    bool has_mask() const { return !node_mask_.empty(); }
    bool is_masked_node(std::int32_t i, std::int32_t j) const {
        return has_mask() && node_mask_[static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples_) +
                                        static_cast<std::size_t>(i)] != 0;
    }
    // True when p (domain units, in the domain) lies in the cell of a masked
    // node, as gridded ocean and PIV data mean a node's value: the rectangle
    // of the points nearer to that node than to any other, half a grid step
    // to each side of it. The boundary between land and water so lies half-way
    // between a masked node and an unmasked one; a point exactly half-way is
    // water, as is every point with an unmasked node among its nearest.
    // direction_at gives NaN exactly there. False without a mask.
    bool is_in_masked_cell(Point2 p) const { return has_mask() && in_masked_node_cell(p); }
    std::vector<std::uint8_t> const& node_mask() const { return node_mask_; }

    // Fills the gaps of the mask up to `widest` nodes wide from the samples
    // around them (field/gap_filling.h), dropping the mask when no masked
    // node is left; returns how many nodes were filled.
    std::size_t fill_gaps(std::int32_t widest);

private:
    bool in_masked_node_cell(Point2 p) const;
    // Whether the nearest nodes to (tx, ty) in the cell from node k are all
    // masked, with ties (a coordinate of exactly 1/2) taking both nodes.
    bool nearest_nodes_masked(std::size_t k, double tx, double ty) const;
    // direction_at in a cell from node k with a masked corner.
    Vector2 direction_near_mask(std::size_t k, double tx, double ty) const;
    // Set once the sides are known; see grid_coordinate.
    void set_reciprocals();
    // p's coordinate g / side * (samples - 1) in grid steps. Dividing by a
    // power of two and multiplying by its reciprocal round the same real
    // number, so they give the same double for every coordinate; the
    // multiplication takes a fraction of the division's latency, which lies
    // on the integrator's chain of dependent operations. A side of 512 (the
    // longer side of every field) is such a power.
    static double grid_coordinate(double g, double side, double reciprocal, std::int32_t samples) {
        double const fraction = reciprocal != 0.0 ? g * reciprocal : g / side;
        return fraction * static_cast<double>(samples - 1);
    }
    // The cell that holds grid coordinate g on an axis of n nodes. On the
    // right and top borders it is the cell before the border, so that column
    // i + 1 (row j + 1) stays inside the grid: there tx (ty) is 1.
    static std::int32_t cell_index(double g, std::int32_t n) {
        std::int32_t const i = static_cast<std::int32_t>(g);
        return i >= n - 1 ? n - 2 : i;
    }
    // The bilinear blend of one component over a grid cell: along x on the
    // cell's bottom and top rows, then between those two along y.
    static double blend(double s00, double s10, double s01, double s11, double tx, double ty) {
        double const bottom = s00 + tx * (s10 - s00);
        double const top = s01 + tx * (s11 - s01);
        return bottom + ty * (top - bottom);
    }
    // direction_at where the blend's squared length is not a normal double
    // (zero, tiny, huge or not finite), in the cell from sample k.
    [[gnu::noinline]] Vector2 direction_off_scale(std::size_t k, double tx, double ty) const;

    std::vector<Vector2> samples_;
    std::int32_t x_samples_;
    std::int32_t y_samples_;
    double width_;
    double height_;
    // 1 / width_ and 1 / height_ where they are powers of two, else 0.
    double width_reciprocal_ = 0.0;
    double height_reciprocal_ = 0.0;
    DataFrame frame_;
    double data_per_domain_ = 1.0;
    bool has_frame_ = false;
    std::vector<std::uint8_t> node_mask_;
};

[[gnu::always_inline]] inline Vector2 RegularGridField::direction_at(Point2 p) const {
    double const gx = grid_coordinate(p.x, width_, width_reciprocal_, x_samples_);
    double const gy = grid_coordinate(p.y, height_, height_reciprocal_, y_samples_);
    std::int32_t const i = cell_index(gx, x_samples_);
    std::int32_t const j = cell_index(gy, y_samples_);
    double const tx = gx - static_cast<double>(i);
    double const ty = gy - static_cast<double>(j);

    std::size_t const row = static_cast<std::size_t>(x_samples_);
    std::size_t const k = static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
    Vector2 const s00 = samples_[k];
    Vector2 const s10 = samples_[k + 1];
    Vector2 const s01 = samples_[k + row];
    Vector2 const s11 = samples_[k + row + 1];

    double const vx = blend(s00.x, s10.x, s01.x, s11.x, tx, ty);
    double const vy = blend(s00.y, s10.y, s01.y, s11.y, tx, ty);
    double const squared = vx * vx + vy * vy;
    if (squared >= DBL_MIN && squared <= DBL_MAX) [[likely]] {
        double const k_inv = 1.0 / std::sqrt(squared);
        return {vx * k_inv, vy * k_inv};
    }
    return direction_off_scale(k, tx, ty);
}

// Result of reading a .vec file: a complete field, or a message naming the
// file and what is wrong with it. The reader never throws for bad content.
struct VecReadResult {
    std::unique_ptr<RegularGridField> field;
    std::string error;

    explicit operator bool() const { return field != nullptr; }
};

VecReadResult read_vec_file(std::string const& path);

// The same parser over text already in memory; `name` is used in messages.
// `interrupted` is asked every 65536 pairs; true abandons the parse with the
// error "interrupted".
VecReadResult parse_vec_text(std::string_view text, std::string const& name,
                             std::function<bool()> const& interrupted = {});

}  // namespace corvane
