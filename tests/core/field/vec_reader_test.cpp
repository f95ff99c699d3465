/*
 * Tests the reader of .vec text, which starts with the column and row counts and then lists one x
 * y pair per sample, column by column. Most tests hand a string to parse_vec_text, whose second
 * argument is the name put in front of its messages; the last ones go through read_vec_file and
 * real paths. Two tables carry the bulk: accepted texts are compared with the samples in
 * row-by-row storage, and rejected texts with the complete error message. Success means a field
 * and an empty error, failure a null field and a reason.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// "64 64" and then `pairs` pairs of "0.5 0.25".
std::string truncated_64_by_64(int pairs) {
    std::string text = "64 64\n";
    // Each pair takes 9 bytes, well over the 4 that the shortest pair needs. A count somewhat
    // below 4096 therefore passes the check of the counts against the file's size and fails only
    // when the pairs run out.
    for (int k = 0; k < pairs; ++k) text += "0.5 0.25\n";
    return text;
}

// --- layout -------------------------------------------------------------------

TEST(VecReader, ReadsColumnByColumnIntoRowByRowStorage) {
    // The pairs come as (column 0, row 0), (0, 1), (1, 0), (1, 1), (2, 0), (2, 1);
    // pair k holds (k, 10 k). Row-by-row storage puts (i, j) at j * 3 + i.
    VecReadResult const result = parse_vec_text("3 2\n1 10\n2 20\n3 30\n4 40\n5 50\n6 60\n", "x.vec");
    // Must be an ASSERT, since the lines below dereference result.field, which is null after a
    // failed read.
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.error, "");
    RegularGridField const& field = *result.field;
    EXPECT_EQ(field.x_samples(), 3);
    EXPECT_EQ(field.y_samples(), 2);
    EXPECT_EQ(field.width(), 512.0);
    EXPECT_EQ(field.height(), 1024.0 / 3.0);  // 2/3 * 512 = 341.333...

    // index:                 0 (0,0)   1 (1,0)   2 (2,0)   3 (0,1)   4 (1,1)   5 (2,1)
    double const expected_x[] = {1, 3, 5, 2, 4, 6};
    ASSERT_EQ(field.samples().size(), 6u);
    // Pair k of the text, counted from 0, belongs to column k / 2 and row k % 2, as there are 2
    // rows. Pair 3, which is (4, 40), is thus column 1, row 1, and lands at index 1 * 3 + 1 = 4.
    // Since y is ten times x, a component taken from the wrong pair shows up too.
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(field.samples()[k].x, expected_x[k]) << "index " << k;
        EXPECT_EQ(field.samples()[k].y, 10 * expected_x[k]) << "index " << k;
    }
    // The third pair read is sample (column 1, row 0); the second is (column 0, row 1).
    EXPECT_EQ(field.sample(1, 0).x, 3.0);
    EXPECT_EQ(field.sample(0, 1).x, 2.0);
}

// --- accepted notations -----------------------------------------------------

struct AcceptedCase {
    char const* name;
    std::string text;
    // The four samples of a 2 x 2 field in storage order (0,0), (1,0), (0,1), (1,1);
    // the file gives them in the order (0,0), (0,1), (1,0), (1,1).
    std::vector<Vector2> samples;
};

class AcceptedText : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedText, ReadsTheValues) {
    AcceptedCase const& c = GetParam();
    VecReadResult const result = parse_vec_text(c.text, "x.vec");
    ASSERT_TRUE(result) << result.error;
    // The counts are asserted first because the loop below indexes four samples without looking at
    // the size.
    ASSERT_EQ(result.field->x_samples(), 2);
    ASSERT_EQ(result.field->y_samples(), 2);
    for (std::size_t k = 0; k < 4; ++k) {
        // The comparison is exact, without a tolerance. Zeros of either sign compare equal, so 0
        // and -0.0 are interchangeable here.
        EXPECT_EQ(result.field->samples()[k].x, c.samples[k].x) << "index " << k;
        EXPECT_EQ(result.field->samples()[k].y, c.samples[k].y) << "index " << k;
    }
}

// The values 1 to 8 in file order, as stored: the second pair, (3, 4), is column 0, row 1 and so
// goes to index 2, while the third, (5, 6), goes to index 1.
std::vector<Vector2> const one_to_eight{{1, 2}, {5, 6}, {3, 4}, {7, 8}};

// Any mix of blanks, tabs, line ends, vertical tabs and form feeds separates numbers, and reading
// stops after the last pair, so "nan" and "1e999" behind it do no harm. The byte order mark is a
// literal of its own because a hexadecimal escape takes in every hex digit that follows: joined
// up, \xBF and the 2 would become one escape. In the exponent case the file's second pair, (.5,
// 5.), is expected at index 2.
INSTANTIATE_TEST_SUITE_P(
    VecReader, AcceptedText,
    ::testing::Values(AcceptedCase{"one_pair_a_line", "2 2\n1 2\n3 4\n5 6\n7 8\n", one_to_eight},
                      AcceptedCase{"all_on_one_line_without_final_line_end", "2 2 1 2 3 4 5 6 7 8", one_to_eight},
                      AcceptedCase{"tabs_and_crlf", "2\t2\r\n1\t2\r\n3 4\r\n5 6\r\n7 8\r\n", one_to_eight},
                      AcceptedCase{"vertical_tab_and_form_feed", "\f2\v2\f1\v2 3 4 5 6 7 8\f", one_to_eight},
                      AcceptedCase{"leading_plus_and_zeros_on_counts", "+2 002 1 2 3 4 5 6 7 8", one_to_eight},
                      AcceptedCase{"text_after_the_last_pair_is_not_read", "2 2 1 2 3 4 5 6 7 8 9 not read nan 1e999",
                                   one_to_eight},
                      AcceptedCase{"byte_order_mark",
                                   "\xEF\xBB\xBF"
                                   "2 2 1 2 3 4 5 6 7 8",
                                   one_to_eight},
                      AcceptedCase{"signs_fractions_exponents",
                                   "2 2 +1.5 -2 .5 5. 1e2 -1E-2 +0.25e+1 -0",
                                   {{1.5, -2}, {100, -0.01}, {0.5, 5}, {2.5, -0.0}}},
                      // 123e-330 = 1.23e-328 and -0.0001e-320 = -1e-324 lie below the smallest
                      // double (4.9e-324) and read as zero; 1e-320 is a subnormal and kept.
                      AcceptedCase{"below_double_range_reads_as_zero",
                                   "2 2 123e-330 -0.0001e-320 1e-320 1 1 0 0 1",
                                   {{0, -0.0}, {1, 0}, {1e-320, 1}, {0, 1}}},
                      // 0.0001e-9223372036854775807: -4 plus the most negative exponent would
                      // pass the int64 bound; held there, the value is still far below range.
                      AcceptedCase{"below_double_range_at_the_exponent_bound",
                                   "2 2 1 2 3 4 5 6 7 0.0001e-9223372036854775807",
                                   {{1, 2}, {5, 6}, {3, 4}, {7, 0}}}),
    [](auto const& info) { return std::string(info.param.name); });

// --- rejected files ---------------------------------------------------------

struct RejectedCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    char const* name;
    std::string text;
    // The whole expected message, including the "x.vec: " prefix.
    std::string message;
};

class RejectedText : public ::testing::TestWithParam<RejectedCase> {};

// The three checks belong together: the result converts to false, no partly filled field is handed
// out, and the message matches to the letter.
TEST_P(RejectedText, ReturnsNoFieldAndSaysWhy) {
    RejectedCase const& c = GetParam();
    VecReadResult const result = parse_vec_text(c.text, "x.vec");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.field, nullptr);
    EXPECT_EQ(result.error, c.message);
}

// Messages number pairs from 1 but columns and rows from 0: pair n sits at column (n - 1) / rows
// and row (n - 1) % rows, so pair 3 of a 2 by 2 field is column 1, row 0. The table also fixes
// which wording applies. A count of "-3" is negative while "-0" is merely too small; "inf" and
// "+nan" are not finite, whereas "1.5e" and "0x10" are not numbers at all. Quoted input is made
// printable, with control bytes escaped, and the 101-character token is cut to its first 40
// characters plus "...".
INSTANTIATE_TEST_SUITE_P(
    VecReader, RejectedText,
    ::testing::Values(
        RejectedCase{"empty", "", "x.vec: the file is empty"},
        RejectedCase{"only_separators", " \r\n\t\v\f", "x.vec: the file is empty"},
        RejectedCase{"row_count_missing", "3\n", "x.vec: the number of rows is missing: the file ends early"},
        RejectedCase{"column_count_not_whole", "3.5 2 1 0 1 0 1 0 1 0",
                     "x.vec: the number of columns '3.5' is not a whole number"},
        RejectedCase{"column_count_in_exponent_notation", "1e2 2 1 0 1 0 1 0 1 0",
                     "x.vec: the number of columns '1e2' is not a whole number"},
        RejectedCase{"row_count_not_a_number", "3 abc 1 0", "x.vec: the number of rows 'abc' is not a whole number"},
        RejectedCase{"column_count_negative", "-3 2 1 0 1 0", "x.vec: the number of columns '-3' is negative"},
        RejectedCase{"row_count_beyond_64_bits", "2 99999999999999999999999 1 0",
                     "x.vec: the number of rows '99999999999999999999999' is too large"},
        RejectedCase{"one_column", "1 5 1 0 1 0 1 0 1 0 1 0",
                     "x.vec: the number of columns is 1, but a field needs at least 2 columns and 2 rows"},
        RejectedCase{"no_rows", "2 0",
                     "x.vec: the number of rows is 0, but a field needs at least 2 columns and 2 rows"},
        RejectedCase{"minus_zero_rows", "2 -0",
                     "x.vec: the number of rows is 0, but a field needs at least 2 columns and 2 rows"},
        // These two are refused from the counts alone, before anything is
        // allocated for the samples. 65536 * 32768 = 2^31, one more than the
        // largest int32.
        RejectedCase{"more_pairs_than_int32", "65536 32768 1 0",
                     "x.vec: 65536 columns by 32768 rows make more pairs than the 2147483647 a field can hold"},
        // 65535 * 32768 = 2147450880 fits in int32, but " 1 0" (4 bytes) holds one pair at most.
        RejectedCase{"more_pairs_than_the_file_holds", "65535 32768 1 0",
                     "x.vec: 65535 columns by 32768 rows make 2147450880 pairs, but the 4 bytes after the "
                     "counts can hold at most 1"},
        // Three of four pairs: the last one, column 1 and row 1, is missing.
        RejectedCase{"ends_before_the_last_pair", "2 2 1.0 0.0 1.0 0.0 1.0 0.0",
                     "x.vec: pair 4 of 4 (column 1, row 1) is missing: the file ends early"},
        RejectedCase{"ends_inside_the_last_pair", "2 2 1.0 0.0 1.0 0.0 1.0 0.0 1.0",
                     "x.vec: pair 4 of 4 (column 1, row 1) lacks its y component: the file ends early"},
        // Pair 4091 is index 4090 = 63 * 64 + 58: column 63, row 58.
        RejectedCase{"ends_early_in_a_64_by_64_file", truncated_64_by_64(4090),
                     "x.vec: pair 4091 of 4096 (column 63, row 58) is missing: the file ends early"},
        RejectedCase{"word_instead_of_a_number", "2 2 1 0 1 x 1 0 1 0",
                     "x.vec: pair 2 of 4 (column 0, row 1): the y component 'x' is not a number"},
        RejectedCase{"decimal_comma", "2 2 1,5 0 1 0 1 0 1 0",
                     "x.vec: pair 1 of 4 (column 0, row 0): the x component '1,5' is not a number"},
        RejectedCase{"exponent_without_digits", "2 2 1 0 1 0 1.5e 0 1 0",
                     "x.vec: pair 3 of 4 (column 1, row 0): the x component '1.5e' is not a number"},
        RejectedCase{"hexadecimal", "2 2 1 0 1 0 1 0 0x10 0",
                     "x.vec: pair 4 of 4 (column 1, row 1): the x component '0x10' is not a number"},
        RejectedCase{"two_signs", "2 2 +-1 0 1 0 1 0 1 0",
                     "x.vec: pair 1 of 4 (column 0, row 0): the x component '+-1' is not a number"},
        RejectedCase{"lone_plus", "2 2 1 + 1 0 1 0 1 0",
                     "x.vec: pair 1 of 4 (column 0, row 0): the y component '+' is not a number"},
        RejectedCase{"infinity", "2 2 1 0 inf 0 1 0 1 0",
                     "x.vec: pair 2 of 4 (column 0, row 1): the x component 'inf' is not a finite number"},
        RejectedCase{"signed_infinity", "2 2 1 0 1 -Infinity 1 0 1 0",
                     "x.vec: pair 2 of 4 (column 0, row 1): the y component '-Infinity' is not a finite number"},
        RejectedCase{"not_a_number", "2 2 1 0 1 0 +nan 0 1 0",
                     "x.vec: pair 3 of 4 (column 1, row 0): the x component '+nan' is not a finite number"},
        // 1000e306 = 1e309, beyond the largest double (1.8e308).
        RejectedCase{"beyond_double_range", "2 2 1 0 1 0 1 0 1 1000e306",
                     "x.vec: pair 4 of 4 (column 1, row 1): the y component '1000e306' is too large for a double"},
        // 10000 has 4 digits after its first, so the exponent's int64 maximum
        // plus 4 would wrap to a negative magnitude and read the value as zero.
        RejectedCase{"beyond_double_range_at_the_exponent_bound", "2 2 1 0 1 0 1 0 1 10000e0009223372036854775807",
                     "x.vec: pair 4 of 4 (column 1, row 1): the y component '10000e0009223372036854775807' is too "
                     "large for a double"},
        RejectedCase{"control_byte_shown_escaped", std::string("2 2 1 0 1 0 1 0 1 \x01\x7f"),
                     "x.vec: pair 4 of 4 (column 1, row 1): the y component '\\x01\\x7f' is not a number"},
        RejectedCase{"long_token_cut_short", "2 2 " + std::string(100, '7') + "z 0 1 0 1 0 1 0",
                     "x.vec: pair 1 of 4 (column 0, row 0): the x component '" + std::string(40, '7') +
                         "...' is not a number"}),
    [](auto const& info) { return std::string(info.param.name); });

// --- files ------------------------------------------------------------------

TEST(VecReader, ReadsAFileFromDisk) {
    // With 3 rows, the fourth pair has index 3, hence column 3 / 3 = 1 and row 3 % 3 = 0. Unequal
    // counts matter here: a reader that swapped columns and rows would report 3 by 2.
    TempDir const folder;
    std::string const path = folder.file("small.vec");
    corvane::testing::write_file(path, "2 3\n1 0\n0 1\n-1 0\n0 -1\n2 2\n3 3\n");
    VecReadResult const result = read_vec_file(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.field->x_samples(), 2);
    EXPECT_EQ(result.field->y_samples(), 3);
    // The fourth pair is (column 1, row 0), at index 1.
    EXPECT_EQ(result.field->samples()[1].y, -1.0);
}

// The text is that of the "ends_before_the_last_pair" case; what differs is the prefix. Errors in
// the content start with the path exactly as it was passed in, unquoted and followed by a colon.
TEST(VecReader, NamesTheFileInContentErrors) {
    TempDir const folder;
    std::string const path = folder.file("short.vec");
    corvane::testing::write_file(path, "2 2 1.0 0.0 1.0 0.0 1.0 0.0");
    VecReadResult const result = read_vec_file(path);
    EXPECT_EQ(result.field, nullptr);
    EXPECT_EQ(result.error, path + ": pair 4 of 4 (column 1, row 1) is missing: the file ends early");
}

// Failures to get at the bytes are worded differently from content errors: the path stands in
// quotes inside the sentence, followed by the system's reason, and no "path: " prefix is added.
// The expected text has the same form as read_bounded's own error for an absent file.
TEST(VecReader, RejectsAMissingFile) {
    TempDir const folder;
    std::string const path = folder.file("absent.vec");
    VecReadResult const result = read_vec_file(path);
    EXPECT_EQ(result.field, nullptr);
    EXPECT_EQ(result.error, "cannot open '" + path + "': No such file or directory");
}

// A folder exists, yet it must be reported as one that cannot be opened, not as an empty or
// malformed file.
TEST(VecReader, RejectsAFolder) {
    TempDir const folder;
    std::string const path = folder.path().string();
    VecReadResult const result = read_vec_file(path);
    EXPECT_EQ(result.field, nullptr);
    EXPECT_EQ(result.error, "cannot open '" + path + "': Is a directory");
}

}  // namespace
}  // namespace corvane
