#pragma once

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "support/same_streamlines.h"
#include "triangulation/triangulation_validity.h"

namespace corvane::testing {

struct PlacementParameters {
    double separating_distance = 12.0;
    double saturation_ratio = 1.6;
    int sampling_step = 1;
    double integration_step = 1.0;
    PlacementMode mode = PlacementMode::classic;
};

// What every placement must give, however hostile the field: every
// streamline point and every queued centre in the domain, and a valid
// triangulation.
inline void expect_sound(RegularGridField const& field, StreamlinePlacement const& placement) {
    std::size_t outside = 0;
    for (Streamline const& s : placement.streamlines()) {
        EXPECT_FALSE(s.empty());
        for (Point2 const p : s) outside += !field.is_in_domain(p);
    }
    EXPECT_EQ(outside, 0u) << "streamline points outside the domain";
    // One range per streamline, over exactly its points.
    ASSERT_EQ(placement.streamline_ranges().size(), placement.streamlines().size());
    for (std::size_t k = 0; k < placement.streamlines().size(); ++k) {
        ASSERT_EQ(placement.streamline_ranges()[k].data(), placement.streamlines()[k].data());
        ASSERT_EQ(placement.streamline_ranges()[k].size(), placement.streamlines()[k].size());
    }
    for (Point2 const c : placement.queue_cavity_centres())
        EXPECT_TRUE(field.is_in_domain(c)) << "queued centre (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(validate_triangulation(placement.triangulation_ref()), "");
}

// The whole placement, checked, and checked again against stepping through
// it one streamline at a time, which must give the same streamlines and stay
// ended once a step has said so. Returns the whole placement's streamlines.
inline std::vector<Streamline> sound_placement(RegularGridField const& field, PlacementParameters const& p) {
    StreamlineIntegrator const integrator(p.integration_step);
    StreamlinePlacement const whole(field, integrator,
                                    {.separating_distance = p.separating_distance,
                                     .saturation_ratio = p.saturation_ratio,
                                     .sampling_step = p.sampling_step,
                                     .mode = p.mode});
    expect_sound(field, whole);
    EXPECT_TRUE(whole.finished());

    StreamlinePlacement stepping(field, integrator,
                                 {.separating_distance = p.separating_distance,
                                  .saturation_ratio = p.saturation_ratio,
                                  .sampling_step = p.sampling_step,
                                  .mode = p.mode,
                                  .first_streamline_only = true});
    while (stepping.place_next_streamline(field, integrator, p.sampling_step)) {
    }
    EXPECT_FALSE(stepping.place_next_streamline(field, integrator, p.sampling_step));
    expect_sound(field, stepping);
    EXPECT_EQ(streamline_difference(whole.streamlines(), stepping.streamlines()), "") << "whole run against stepping";
    return whole.streamlines();
}

}  // namespace corvane::testing
