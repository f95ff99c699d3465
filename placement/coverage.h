#pragma once

#include <vector>

#include "field/regular_grid_field.h"
#include "placement/parallel_parts.h"
#include "placement/sample_search.h"

namespace corvane::detail {

// Distances from the points of a grid every 1 unit over the field's domain,
// its border included, to the nearest sample, divided by d: the largest and
// the 99th percentile (infinite without samples). Points in masked cells
// (land) are no part of the flow and are left out; with nothing but them,
// both are 0.
struct Coverage {
    double max;
    double p99;
};

Coverage coverage(std::vector<Sample> const& samples, SampleGrid const& grid, RegularGridField const& field, double d,
                  Workers& workers);

}  // namespace corvane::detail
