// One field given in every format and as .vec: the same streamlines up to the
// frame. The grid is square with square cells, so every domain is the .vec
// field's and the streamlines agree in domain units to the last bit.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/streamline_integrator.h"
#include "format_fixtures.h"
#include "formats/read_field.h"
#include "placement/streamline_placement.h"
#include "support/same_streamlines.h"

namespace corvane::testing {
namespace {

struct SameField {
    char const* file;
    double origin;  // of both axes
    double spacing;
};

class SameFieldEveryFormat : public ::testing::TestWithParam<SameField> {};

TEST_P(SameFieldEveryFormat, GivesTheStreamlinesOfTheVec) {
    formats::FieldReadResult const vec = formats::read_field(data_file("common_field.vec"));
    ASSERT_TRUE(vec) << vec.error;
    formats::FieldReadResult const read = formats::read_field(data_file(GetParam().file));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    EXPECT_EQ(field.width(), vec.field->width());
    EXPECT_EQ(field.height(), vec.field->height());
    EXPECT_DOUBLE_EQ(field.frame().origin_x, GetParam().origin);
    EXPECT_DOUBLE_EQ(field.frame().origin_y, GetParam().origin);
    EXPECT_DOUBLE_EQ(field.frame().spacing_x, GetParam().spacing);
    EXPECT_DOUBLE_EQ(field.frame().spacing_y, GetParam().spacing);

    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const expected(*vec.field, integrator,
                                       {.separating_distance = 8.0, .saturation_ratio = 1.6, .sampling_step = 1});
    StreamlinePlacement const placed(field, integrator,
                                     {.separating_distance = 8.0, .saturation_ratio = 1.6, .sampling_step = 1});
    ASSERT_GT(expected.streamlines().size(), 20u);
    EXPECT_TRUE(same_streamlines(placed.streamlines(), expected.streamlines()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SameFieldEveryFormat,
    ::testing::Values(SameField{"common_field.npy", 0.0, 1.0}, SameField{"common_field.npz", -3.0, 0.3},
                      SameField{"common_field.csv", -3.0, 0.3}, SameField{"common_field.vtk", -3.0, 0.3},
                      SameField{"common_field.vti", -3.0, 0.3}, SameField{"common_field.nc", -3.0, 0.3}),
    [](auto const& info) { return fixture_test_name(info.param.file); });

}  // namespace
}  // namespace corvane::testing
