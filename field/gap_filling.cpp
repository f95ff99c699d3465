/*
 * Closes enclosed holes in a masked sample grid by averaging inwards from their rims. A scan over
 * the nodes collects the gap around each masked node not yet seen, together with its bounding box,
 * and a gap that is narrow enough and clear of the border is then filled layer by layer. Samples
 * and mask are the caller's own vectors, changed in place; the seen marks keep a gap that stays
 * open from being collected again.
 */
#include "field/gap_filling.h"

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// The bounds are inclusive, so a gap one node wide has min_i == max_i.
struct Gap {
    std::vector<std::size_t> nodes;
    std::int32_t min_i, max_i, min_j, max_j;
};

class GapFiller {
public:
    GapFiller(std::vector<Vector2>& samples, std::vector<std::uint8_t>& mask, std::int32_t nx, std::int32_t ny)
        : samples_(samples), mask_(mask), nx_(nx), ny_(ny), seen_(mask.size(), 0) {}

    std::size_t fill(std::int32_t widest) {
        std::size_t filled = 0;
        for (std::size_t k = 0; k < mask_.size(); ++k) {
            if (!mask_[k] || seen_[k]) continue;
            collect(k);
            bool const on_border = gap_.min_i == 0 || gap_.min_j == 0 || gap_.max_i == nx_ - 1 || gap_.max_j == ny_ - 1;
            // The extents are one less than the node counts: columns 3 to 5 give 2, which passes
            // for widest = 3 and not for 2. The border test also keeps fill_gap's unchecked
            // neighbour indices inside the grid.
            if (on_border || gap_.max_i - gap_.min_i >= widest || gap_.max_j - gap_.min_j >= widest) continue;
            // Counted before filling, which empties the node list.
            filled += gap_.nodes.size();
            fill_gap();
        }
        return filled;
    }

private:
    std::int32_t column(std::size_t k) const { return static_cast<std::int32_t>(k % static_cast<std::size_t>(nx_)); }
    std::int32_t row(std::size_t k) const { return static_cast<std::int32_t>(k / static_cast<std::size_t>(nx_)); }

    // The gap holding node k, by a search over its eight neighbours; the
    // gap's node list is the search's own list.
    void collect(std::size_t k) {
        gap_.nodes.clear();
        gap_.nodes.push_back(k);
        seen_[k] = 1;
        gap_.min_i = gap_.max_i = column(k);
        gap_.min_j = gap_.max_j = row(k);
        // Goes by index because push_back may move the list while it is being walked.
        for (std::size_t next = 0; next < gap_.nodes.size(); ++next) {
            std::int32_t const i = column(gap_.nodes[next]);
            std::int32_t const j = row(gap_.nodes[next]);
            gap_.min_i = std::min(gap_.min_i, i);
            gap_.max_i = std::max(gap_.max_i, i);
            gap_.min_j = std::min(gap_.min_j, j);
            gap_.max_j = std::max(gap_.max_j, j);
            for (std::int32_t b = std::max(j - 1, 0); b <= std::min(j + 1, ny_ - 1); ++b)
                for (std::int32_t a = std::max(i - 1, 0); a <= std::min(i + 1, nx_ - 1); ++a) {
                    std::size_t const n = index(a, b);
                    if (mask_[n] && !seen_[n]) {
                        // Marked when queued, not when visited, so that no node enters the list
                        // twice.
                        seen_[n] = 1;
                        gap_.nodes.push_back(n);
                    }
                }
        }
    }

    std::size_t index(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i);
    }

    // A gap off the border always has a node beside an unmasked one (the
    // node below its lowest row, say), so every layer fills at least one.
    void fill_gap() {
        std::vector<std::size_t>& left = gap_.nodes;
        while (!left.empty()) {
            layer_.clear();
            std::size_t kept = 0;
            // Nodes without an unmasked neighbour are packed to the front of the same list for the
            // next layer. In a 3 x 3 gap the eight outer nodes go first and the centre follows,
            // averaged from four of them.
            for (std::size_t const k : left) {
                std::int32_t const i = column(k);
                std::int32_t const j = row(k);
                std::size_t const around[4] = {index(i - 1, j), index(i + 1, j), index(i, j - 1), index(i, j + 1)};
                double count = 0.0;
                // A masked neighbour belongs to this same gap, since collect joins diagonals too;
                // other gaps therefore never affect the result.
                for (std::size_t const n : around) count += mask_[n] ? 0.0 : 1.0;
                if (count == 0.0) {
                    left[kept++] = k;
                    continue;
                }
                // Each term divided first, so that samples near the largest
                // double cannot overflow the sum.
                double sx = 0.0, sy = 0.0;
                for (std::size_t const n : around) {
                    if (mask_[n]) continue;
                    sx += samples_[n].x / count;
                    sy += samples_[n].y / count;
                }
                layer_.push_back({k, {sx, sy}});
            }
            left.resize(kept);
            if (layer_.empty()) return;
            // Stored only once the whole layer is computed; otherwise later nodes would average
            // values from their own layer and the result would depend on the scan order.
            for (auto const& [k, value] : layer_) {
                samples_[k] = value;
                mask_[k] = 0;
            }
        }
    }

    std::vector<Vector2>& samples_;
    std::vector<std::uint8_t>& mask_;
    std::int32_t nx_, ny_;
    std::vector<std::uint8_t> seen_;
    Gap gap_;
    std::vector<std::pair<std::size_t, Vector2>> layer_;
};

}  // namespace

std::size_t fill_mask_gaps(std::vector<Vector2>& samples, std::vector<std::uint8_t>& mask, std::int32_t x_samples,
                           std::int32_t y_samples, std::int32_t widest) {
    // An empty mask also returns here, before anything divides by the row length.
    if (widest < 1 || std::none_of(mask.begin(), mask.end(), [](std::uint8_t m) { return m != 0; })) return 0;
    return GapFiller(samples, mask, x_samples, y_samples).fill(widest);
}

}  // namespace corvane
