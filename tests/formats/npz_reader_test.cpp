/*
 * Runs fixture archives through read_field and checks the samples, the frame and the masked nodes
 * that come back. Both suites take their inputs from the instantiation below them and name each
 * test after its fixture file. A failed read ends the test at once, because the field is
 * dereferenced right after.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"

namespace corvane::testing {
namespace {

struct NpzCase {
    char const* file;
    char const* u_name;
    char const* v_name;
    DataFrame frame;
};

class NpzFixtures : public ::testing::TestWithParam<NpzCase> {};

TEST_P(NpzFixtures, ReadTheValuesAndCoordinatesNumPyWrote) {
    NpzCase const& c = GetParam();
    // The braces fill ReadOptions by position: format, u name, v name, then two left empty. With
    // no format given, the .npz extension decides.
    formats::FieldReadResult const read = formats::read_field(data_file(c.file), {{}, c.u_name, c.v_name, {}, {}});
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "npz");
    expect_small_samples(*read.field);
    DataFrame const& frame = read.field->frame();
    EXPECT_EQ(frame.origin_x, c.frame.origin_x);
    EXPECT_EQ(frame.origin_y, c.frame.origin_y);
    EXPECT_EQ(frame.spacing_x, c.frame.spacing_x);
    EXPECT_EQ(frame.spacing_y, c.frame.spacing_y);
}

// A frame lists origin x, origin y, spacing x, spacing y. Without coordinates the nodes are
// expected at their indices: origin 0, spacing 1.
INSTANTIATE_TEST_SUITE_P(Archives, NpzFixtures,
                         ::testing::Values(NpzCase{"small_stored.npz", "", "", {-1, 10, 0.5, 2}},
                                           NpzCase{"small_deflated.npz", "", "", {-1, 10, 0.5, 2}},
                                           NpzCase{"small_no_coordinates.npz", "", "", {0, 0, 1, 1}},
                                           NpzCase{"small_named.npz", "east", "north", {0, 0, 1, 1}}),
                         [](auto const& info) { return fixture_test_name(info.param.file); });

class NpzMasks : public ::testing::TestWithParam<char const*> {};

// Deflated, in C order and in Fortran order (with a big-endian v).
TEST_P(NpzMasks, TheMaskArrayMasksItsTrueNodes) {
    formats::FieldReadResult const read = formats::read_field(data_file(GetParam()));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    ASSERT_TRUE(field.has_mask());
    // In Fortran order the masked node is element 2 of the mask; taken for C order, that would be
    // column 2 of row 0.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(field.is_masked_node(i, j), i == 0 && j == 2) << i << ", " << j;
    EXPECT_TRUE(std::isnan(field.sample(0, 2).y));
    expect_small_samples(field);
}

INSTANTIATE_TEST_SUITE_P(Archives, NpzMasks, ::testing::Values("small_mask.npz", "small_fortran.npz"),
                         [](auto const& info) { return fixture_test_name(info.param); });

}  // namespace
}  // namespace corvane::testing
