/*
 * Checks that text rows of x, y, u and v become a regular grid field with its frame, and that text
 * which cannot form one is refused with an exact message. Fixture files go through read_field,
 * which also reports the format it settled on, while the refusal table and the header test hand
 * their text straight to parse_column_text under a made-up file name. Each test asserts the
 * outcome of the read before it uses the field or compares the message. The expected samples come
 * from the formula in expect_small_samples, so differently laid out files must give the same grid.
 */
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"
#include "formats/readers.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

struct ColumnCase {
    char const* file;
};

class ColumnFixtures : public ::testing::TestWithParam<ColumnCase> {};

// Comma, tab and blank separated; with and without a header; rows in order
// or shuffled; columns named in another order.
TEST_P(ColumnFixtures, ReadTheGridAndItsFrame) {
    formats::FieldReadResult const read = formats::read_field(data_file(GetParam().file));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "csv");
    expect_small_samples(*read.field);
    // With no mask, the helper above has skipped no node, so it compared the full 5 by 3 grid.
    EXPECT_FALSE(read.field->has_mask());
    DataFrame const& frame = read.field->frame();
    EXPECT_EQ(frame.origin_x, -1.0);
    EXPECT_EQ(frame.origin_y, 10.0);
    EXPECT_EQ(frame.spacing_x, 0.5);
    EXPECT_EQ(frame.spacing_y, 2.0);
    // 2 by 4 in data units: the taller side measures 512.
    EXPECT_EQ(read.field->height(), 512.0);
    // The 5 columns span 4 * 0.5 = 2 and the 3 rows 2 * 2.0 = 4, so one data unit measures 512 / 4
    // = 128 and the width is 2 * 128.
    EXPECT_EQ(read.field->width(), 256.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ColumnFixtures,
                         ::testing::Values(ColumnCase{"small_comma.csv"}, ColumnCase{"small_shuffled_tab.txt"},
                                           ColumnCase{"small_blank.dat"}, ColumnCase{"small_header_order.csv"}),
                         [](auto const& info) { return fixture_test_name(info.param.file); });

TEST(ColumnText, AnEmptyCellOrNanMasksTheNode) {
    formats::FieldReadResult const read = formats::read_field(data_file("small_masked.csv"));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    // Comparing each node with the expected pair catches a mask too many as well as one missing.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(field.is_masked_node(i, j), (i == 2 && j == 1) || (i == 3 && j == 0)) << i << ", " << j;
    // The helper passes over masked nodes without checking which they are, so it relies on the
    // loop above to pin the mask.
    expect_small_samples(field);
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

struct RefusedText {
    char const* name;
    char const* text;
    char const* message;  // the whole message after "f.csv: "
    // Has a default so that only the row asking for an absent column needs to give it.
    char const* u_name = "";
};

class RefusedColumnText : public ::testing::TestWithParam<RefusedText> {};

TEST_P(RefusedColumnText, NamesTheLineAndTheProblem) {
    RefusedText const& c = GetParam();
    // ReadOptions is filled by position, with the u name second, so reordering its members would
    // break this call.
    formats::FieldReadResult const read =
        formats::parse_column_text(c.text, "f.csv", formats::ReadOptions{{}, c.u_name, {}, {}, {}});
    ASSERT_FALSE(read);
    EXPECT_EQ(in_cli_words(read.error), std::string("f.csv: ") + c.message);
}

// An empty or NaN cell is refused in x or y but only masks the node in u or v, and one missing
// component is enough: in EveryNodeMasked each row lacks just one. Without a header the first row
// sets the column count, as in ThreeColumns. In NoGrid, three distinct x values with at least 2
// nodes each would need 6 rows, not 3. The value 1e999 exceeds the range of a double and must be
// reported as infinite, not as text that is no number.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedColumnText,
    ::testing::Values(
        RefusedText{"Empty", "", "there are no rows of x y u v"},
        RefusedText{"OnlyComments", "# x y u v\n\n  # nothing\n", "there are no rows of x y u v"},
        RefusedText{"ThreeColumns", "0,0,1,1\n1,0,1\n", "line 2 has 3 columns, but the rows have 4 (x y u v)"},
        RefusedText{"ColumnsAgainstTheHeader", "x,y,u,v\n0,0,1,1,7\n", "line 2 has 5 columns, but the header names 4"},
        RefusedText{"NotANumber", "0 0 1 1\n1 0 abc 1\n", "line 2: the u value 'abc' is not a number"},
        RefusedText{"EmptyCoordinate", "0,,1,1\n", "line 1: the y value '' is not a finite number"},
        RefusedText{"NanCoordinate", "nan\t0\t1\t1\n", "line 1: the x value 'nan' is not a finite number"},
        RefusedText{"UnnamedColumns", "a,b,c,d,e\n",
                    "the header on line 1 does not name the columns x, y, u and v "
                    "(--u and --v name others); the columns present: 'a', 'b', 'c', 'd', 'e'"},
        RefusedText{"NamedColumnAbsent", "x,y,u,v\n",
                    "the header on line 1 does not name the columns x, y, u and v "
                    "(--u and --v name others); the columns present: 'x', 'y', 'u', 'v'",
                    "speed"},
        RefusedText{"OneColumnOfNodes", "0,0,1,1\n0,1,1,1\n",
                    "every row has the same x, but a field needs at least 2 columns and 2 rows"},
        RefusedText{"NoGrid", "0,0,1,1\n1,1,1,1\n2,2,1,1\n",
                    "the rows do not make a grid: x takes more distinct values than 3 rows can fill with at least 2 "
                    "nodes on each axis"},
        RefusedText{"Infinite", "0,0,inf,1\n1,0,1,1\n0,1,1,1\n1,1,1,1\n",
                    "the node at column 0, row 0 has the infinite sample (inf, 1); mark missing values with NaN"},
        RefusedText{"EveryNodeMasked", "0,0,,1\n1,0,nan,1\n0,1,1,\n1,1,NaN,1\n",
                    "every node is masked: there is no flow to place streamlines in"},
        RefusedText{"TooBigForADouble", "0,0,1e999,1\n1,0,1,1\n0,1,1,1\n1,1,1,1\n",
                    "the node at column 0, row 0 has the infinite sample (inf, 1); mark missing values with NaN"}),
    [](auto const& info) { return std::string(info.param.name); });

// A header with more columns than four, the flow's named by --u and --v,
// with units after the names.
TEST(ColumnText, TheOptionsNameTheColumnsOfUAndV) {
    // The id and u_piv columns are decoys: a reader going by position, or taking the 9s for u,
    // would fail the sample checks below.
    std::string const text =
        "id, x [mm], y [mm], u_piv, speed_x (m/s), speed_y (m/s)\n"
        "1, 0, 0, 9, 1, 2\n2, 1, 0, 9, 3, 4\n3, 0, 1, 9, 5, 6\n4, 1, 1, 9, 7, 8\n";
    // "Speed_Y" must find "speed_y (m/s)", so case and the unit after the name do not count in the
    // match.
    formats::FieldReadResult const read =
        formats::parse_column_text(text, "f.csv", formats::ReadOptions{{}, "speed_x", "Speed_Y", {}, {}});
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.field->sample(1, 0).x, 3.0);
    EXPECT_EQ(read.field->sample(0, 1).y, 6.0);
    EXPECT_EQ(read.field->sample(1, 1).y, 8.0);
}

// A .txt or .dat may be a .vec: its first line is then two whole numbers.
TEST(ColumnText, ATxtHoldingAVecIsReadAsVec) {
    TempDir const dir;
    std::string const path = dir.file("field.txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before read_field opens it.
    std::ofstream(path) << "2 2\n1 0\n1 0\n0 1\n0 1\n";
    formats::FieldReadResult const read = formats::read_field(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "vec");
    EXPECT_FALSE(read.field->has_frame());
}

}  // namespace
}  // namespace corvane::testing
