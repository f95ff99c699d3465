#pragma once

#include <vector>

#include "placement/parallel_parts.h"
#include "placement/sample_search.h"

namespace corvane::detail {

// Distances from the points of a grid every 1 unit over the domain of the
// given width and height, its border included, to the nearest sample,
// divided by d: the largest and the 99th percentile (infinite without samples).
struct Coverage {
    double max;
    double p99;
};

Coverage coverage(std::vector<Sample> const& samples, SampleGrid const& grid, double width, double height, double d,
                  Workers& workers);

}  // namespace corvane::detail
