#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"

namespace corvane::testing {
namespace {

using formats::read_field;

struct NpyCase {
    char const* file;
    double scale;  // the integer fixture holds four times the values
};

class NpyFixtures : public ::testing::TestWithParam<NpyCase> {};

// Every layout NumPy writes: dtypes, byte orders, Fortran order, header versions.
TEST_P(NpyFixtures, ReadTheValuesNumPyWrote) {
    formats::FieldReadResult const read = read_field(data_file(GetParam().file));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "npy");
    expect_small_samples(*read.field, GetParam().scale);
    EXPECT_FALSE(read.field->has_mask());
    // Without coordinates the nodes lie at their indices.
    ASSERT_TRUE(read.field->has_frame());
    EXPECT_EQ(read.field->frame().origin_x, 0.0);
    EXPECT_EQ(read.field->frame().spacing_y, 1.0);
    EXPECT_EQ(read.field->width(), 512.0);
    EXPECT_EQ(read.field->height(), 256.0);  // 4 by 2 cells
}

INSTANTIATE_TEST_SUITE_P(Layouts, NpyFixtures,
                         ::testing::Values(NpyCase{"small_f8.npy", 1}, NpyCase{"small_f4_big_endian.npy", 1},
                                           NpyCase{"small_fortran.npy", 1}, NpyCase{"small_version2.npy", 1},
                                           NpyCase{"small_version3.npy", 1}, NpyCase{"small_i4.npy", 4}),
                         [](auto const& info) { return fixture_test_name(info.param.file); });

TEST(NpyReader, NanMasksTheNodeEvenInOneComponent) {
    formats::FieldReadResult const read = read_field(data_file("small_nan.npy"));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    ASSERT_TRUE(field.has_mask());
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(field.is_masked_node(i, j), (i == 2 && j == 1) || (i == 4 && j == 0)) << i << ", " << j;
    EXPECT_TRUE(std::isnan(field.sample(4, 0).x));  // both components of a masked node are NaN
    expect_small_samples(field);
}

}  // namespace
}  // namespace corvane::testing
