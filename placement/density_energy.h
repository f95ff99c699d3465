#pragma once

#include <vector>

#include "field/regular_grid_field.h"
#include "placement/parallel_parts.h"
#include "placement/streamline_placement.h"

namespace corvane::detail {

// How far the lines' density strays from that of ideal lines d apart, 1 / d:
// the lines' arc length binned on the 1-unit cells of the domain, blurred
// with a Gaussian of standard deviation d / 2 over the unmasked cells only
// (the blur divided by the blurred unmasked area, so that neither the
// border nor a coast thins it), then the root mean square of density x d - 1
// over the cells at least d from the border and from masked cells. 0 is
// perfectly even, 1 is no line at all; NaN where no cell is that far inside.
double density_energy(std::vector<Streamline const*> const& lines, RegularGridField const& field, double d,
                      Workers& workers);

}  // namespace corvane::detail
