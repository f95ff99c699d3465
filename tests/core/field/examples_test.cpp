/*
 * Reads the bundled example fields from disk, first all of them for plain readability, then four
 * by name for their sample counts and domain size, and finally one for zero samples.
 */
#include <string>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "support/examples.h"

namespace corvane {
namespace {

TEST(Examples, EveryBundledFieldReads) {
    int read = 0;
    for (std::string const& name : testing::example_names()) {
        VecReadResult const result = read_vec_file(testing::example_path(name));
        EXPECT_TRUE(result) << result.error;
        ++read;
    }
    // Guards against an empty or shortened list of names, with which the loop would pass without
    // testing much.
    EXPECT_GE(read, 4);
}

struct ExampleCase {
    char const* file;
    std::int32_t x_samples, y_samples;
    double width, height;
};

class Example : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Example, HasTheExpectedGrid) {
    ExampleCase const& c = GetParam();
    VecReadResult const result = read_vec_file(testing::example_path(c.file));
    // Stops the test before result.field is dereferenced, as a failed read has no field to look
    // at.
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.field->x_samples(), c.x_samples);
    EXPECT_EQ(result.field->y_samples(), c.y_samples);
    EXPECT_EQ(result.field->width(), c.width);
    EXPECT_EQ(result.field->height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example,
                         ::testing::Values(ExampleCase{"vortex.vec", 64, 64, 512, 512},
                                           ExampleCase{"saddle.vec", 64, 64, 512, 512},
                                           // 64 / 128 * 512 = 256.
                                           ExampleCase{"double_gyre.vec", 128, 64, 512, 256},
                                           ExampleCase{"turbulence.vec", 128, 128, 512, 512}),
                         [](auto const& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off at the dot: "double_gyre.vec" becomes
                             // "double_gyre".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(Examples, VortexHasNoZeroSample) {
    // Its centre lies off the grid nodes, so no sample lacks a direction.
    VecReadResult const result = read_vec_file(testing::example_path("vortex.vec"));
    ASSERT_TRUE(result) << result.error;
    // A sample fails only if both components are zero; one zero component still leaves a
    // direction.
    for (Vector2 const v : result.field->samples()) EXPECT_FALSE(v.x == 0.0 && v.y == 0.0);
}

}  // namespace
}  // namespace corvane
