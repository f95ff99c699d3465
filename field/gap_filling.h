#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point.h"

// Filling small gaps in a field's mask, as PIV tools replace the vectors
// their validation dropped.
//
// A gap is a group of masked nodes joined side by side or corner to corner.
// One whose bounding box is at most `widest` nodes on both axes and that does
// not reach the grid's border is filled: layer by layer from its rim inwards,
// each of its nodes takes the mean of the neighbours above, below, left and
// right of it that hold a value (an unmasked node, or one of the gap filled
// in an earlier layer). A single dropout so takes the mean of its four
// neighbours. Wider gaps (land, a body in the flow) and gaps on the border,
// where a side has no data to fill from, stay masked.

namespace corvane {

// Fills the gaps of `mask` (one byte per node in the samples' order, row by
// row, 1 = masked; empty = nothing masked) in `samples` and clears their
// bytes. Nothing is filled when `widest` is below 1. Returns the number of
// nodes filled.
std::size_t fill_mask_gaps(std::vector<Vector2>& samples, std::vector<std::uint8_t>& mask, std::int32_t x_samples,
                           std::int32_t y_samples, std::int32_t widest);

}  // namespace corvane
