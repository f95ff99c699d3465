#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"

namespace corvane::testing {
namespace {

struct ColumnCase {
    char const* file;
};

class ColumnFixtures : public ::testing::TestWithParam<ColumnCase> {};

// Comma, tab and blank separated; with and without a header; rows in order
// or shuffled; columns named in another order.
TEST_P(ColumnFixtures, ReadTheGridAndItsFrame) {
    formats::FieldReadResult const read = formats::read_field(fixture(GetParam().file));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "csv");
    expect_small_samples(*read.field);
    EXPECT_FALSE(read.field->has_mask());
    DataFrame const& frame = read.field->frame();
    EXPECT_EQ(frame.origin_x, -1.0);
    EXPECT_EQ(frame.origin_y, 10.0);
    EXPECT_EQ(frame.spacing_x, 0.5);
    EXPECT_EQ(frame.spacing_y, 2.0);
    // 2 by 4 in data units: the taller side measures 512.
    EXPECT_EQ(read.field->height(), 512.0);
    EXPECT_EQ(read.field->width(), 256.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ColumnFixtures,
                         ::testing::Values(ColumnCase{"small_comma.csv"}, ColumnCase{"small_shuffled_tab.txt"},
                                           ColumnCase{"small_blank.dat"}, ColumnCase{"small_header_order.csv"}),
                         [](auto const& info) { return fixture_test_name(info.param.file); });

TEST(ColumnText, AnEmptyCellOrNanMasksTheNode) {
    formats::FieldReadResult const read = formats::read_field(fixture("small_masked.csv"));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(field.is_masked_node(i, j), (i == 2 && j == 1) || (i == 3 && j == 0)) << i << ", " << j;
    expect_small_samples(field);
}

} // namespace
} // namespace corvane::testing
