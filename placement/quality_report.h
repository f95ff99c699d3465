#pragma once

#include <string>
#include <vector>

#include "field/regular_grid_field.h"
#include "placement/streamline_placement.h"

namespace corvane {

// Figures that judge a placement, all in domain units, distances divided by
// the separating distance d.
//
// Only streamlines of at least two points count as lines; a lone seed draws
// nothing. Spacing, coverage and self-closeness are measured on the lines
// resampled every 1 unit of arc length (both ends included), so that neither
// the integration step nor the sampling step changes them.
struct QualityReport {
    long lines = 0;           // streamlines with at least 2 points
    double mean_len = 0.0;    // their mean arc length
    double short_frac = 0.0;  // the fraction of them shorter than 2 d
    // Distance from each sample to the nearest sample of another line, / d:
    // median and 5th percentile (NaN when there is no other line).
    double sp_med = 0.0;
    double sp_p5 = 0.0;
    // Distance from each point of a 1-unit grid over the domain, its border
    // included, to the nearest sample, / d: maximum and 99th percentile
    // (infinite when there is no line). Points in masked cells do not count.
    double cov_max = 0.0;
    double cov_p99 = 0.0;
    // Mean |sin| of the angle between each segment and the field direction
    // at its midpoint, over the segments where both are defined.
    double dir_err = 0.0;
    // The fraction of samples with a sample of the same line closer than
    // 0.25 d and more than 3 d away along the line; along a line whose ends
    // lie within 1 unit (a closed orbit) the way runs across the join.
    double self_close = 0.0;
    // The root mean square difference of the lines' blurred density from
    // that of ideal lines d apart, relative to it (density_energy.h): 0 is
    // perfectly even, 1 no line at all.
    double density_energy = 0.0;
    // The largest gap between the ends of a line that comes round to its own
    // start, / d: a line at least 3 d long whose ends lie within d of each
    // other, whose last step runs on into its first (they differ by less
    // than 60 degrees) and heads at its start (which lies ahead of it and
    // within d / 4 of its line), or whose ends lie within 1 unit. 0 when no
    // line does.
    double loop_gap = 0.0;
};

QualityReport quality_report(std::vector<Streamline> const& streamlines, RegularGridField const& field,
                             double separating_distance);

// One "name value" line per figure, in the order of QualityReport. Without
// a line there is nothing to measure: every figure but `lines` reads "none".
std::string format_quality_report(QualityReport const& report);

}  // namespace corvane
