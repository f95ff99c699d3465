// The densest placement the options admit on the largest bundled example:
// separating distance 0.1 % of 512 = 0.512 units with saturation ratio 1, so
// the smallest queued circle has radius 0.512 and the frame step
// trunc(0.512) = 0 is raised to 1.

#include <gtest/gtest.h>

#include "support/examples.h"
#include "support/sound_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

TEST(SmallestDistance, TurbulenceSaturatesSoundly) {
    VecReadResult const read = read_vec_file(testing::example_path("turbulence.vec"));
    ASSERT_TRUE(read) << read.error;
    std::vector<Streamline> const streamlines =
        testing::sound_placement(*read.field, testing::PlacementParameters{0.512, 1.0, 1, 1.0});
    // Streamlines about 0.512 apart across 512 units: on the order of 1000
    // side by side, many more counting the short ones.
    EXPECT_GT(streamlines.size(), 1000u);
}

}  // namespace
}  // namespace corvane
