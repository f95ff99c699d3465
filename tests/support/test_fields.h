#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "field/regular_grid_field.h"

namespace corvane::testing {

// A field sampled from f at the grid nodes, in domain units of the field
// that the counts give (the longer side 512).
RegularGridField sampled_field(std::int32_t x_samples, std::int32_t y_samples,
                               std::function<Vector2(double x, double y)> const& f);

}  // namespace corvane::testing
