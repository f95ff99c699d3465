// Bad input for every format: each refusal names the file and the place.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/field_assembly.h"
#include "formats/read_field.h"
#include "formats/readers.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// One fixture and a fragment of its expected refusal. The fragment may stop in the middle of a
// sentence, as it is searched for and not compared whole.
struct RefusedFile {
    char const* file;
    char const* message;  // a part of the message after "PATH: "
};

class RefusedFixture : public ::testing::TestWithParam<RefusedFile> {};

// Files that the formats' own tools write, but that are no field.
TEST_P(RefusedFixture, NamesTheFileAndTheProblem) {
    std::string const path = data_file(GetParam().file);
    formats::FieldReadResult const read = formats::read_field(path);
    ASSERT_FALSE(read);
    // The expected fragments name options as the command line does, such as "--v NAME", so the
    // error is put into those words before the search.
    std::string const error = in_cli_words(read.error);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    NumPy, RefusedFixture,
    ::testing::Values(RefusedFile{"bad_complex.npy", "the dtype '<c16' is complex"},
                      RefusedFile{"bad_object.npy", "the dtype '|O' holds Python objects"},
                      RefusedFile{"bad_strings.npy", "the dtype '<U1' is not supported"},
                      RefusedFile{"bad_structured.npy", "has named fields"},
                      RefusedFile{"bad_two_axes.npy", "shape (3, 5), but a field is an array of shape (ny, nx, 2)"},
                      RefusedFile{"bad_three_components.npy", "shape (3, 4, 3)"},
                      RefusedFile{"bad_u_v_first.npy",
                                  "shape (2, 3, 5), but a field is an array of shape (ny, nx, 2) with u and v on the "
                                  "last axis (np.stack([u, v], axis=-1) makes one)"},
                      RefusedFile{"bad_one_row.npy", "1 rows, but a field needs at least 2 columns and 2 rows"}),
    [](auto const& info) { return fixture_test_name(info.param.file); });

// The header-only array claims 30000 * 30000 * 8 = 7200000000 bytes with no data behind it, so the
// refusal must come from the sizes alone.
INSTANTIATE_TEST_SUITE_P(
    NumPyArchives, RefusedFixture,
    ::testing::Values(
        RefusedFile{"bad_missing_v.npz",
                    "there is no array 'v' (--v NAME names another); the arrays present: 'u', 'w'"},
        RefusedFile{"bad_shapes_differ.npz", "the array 'v' has shape (3, 4), but 'u' has shape (3, 5)"},
        RefusedFile{"bad_nonuniform_x.npz", "the x coordinates are not uniformly spaced: x[3] = 3.5 lies"},
        RefusedFile{"bad_x_length.npz",
                    "the array 'x' has shape (4,), but it must be 1-D with one coordinate per column (5)"},
        RefusedFile{"bad_complex.npz", "the array 'u': the dtype '<c8' is complex"},
        RefusedFile{"bad_bzip2.npz", "the member 'u.npy' is compressed with bzip2; only stored and deflated"},
        RefusedFile{"bad_header_only.npz",
                    "the array 'u': it is truncated: the array of shape (30000, 30000) and dtype '<f8' needs "
                    "7200000000 bytes of data, but only 0 follow the header"}),
    [](auto const& info) { return fixture_test_name(info.param.file); });

// These refusals depend on the whole set of rows: the distinct x and y values define the grid, and
// each of its nodes must then occur exactly once at even spacing.
INSTANTIATE_TEST_SUITE_P(
    ColumnText, RefusedFixture,
    ::testing::Values(RefusedFile{"bad_missing_node.csv", "the node at x = -0.5, y = 12 is missing"},
                      RefusedFile{"bad_doubled_node.csv", "the node at x = 1, y = 10 appears twice, on lines 6 and 11"},
                      RefusedFile{"bad_nonuniform.csv", "the x coordinates are not uniformly spaced: x[3] = 0.6 lies"},
                      RefusedFile{"bad_sparse_grid.csv",
                                  "the node at x = 1, y = 0 is missing: the rows do not make the complete grid of 50 "
                                  "by 50 nodes"}),
    [](auto const& info) { return fixture_test_name(info.param.file); });

// A recipe for damaging a good file: cut it to keep bytes, then overwrite from at. The replacement
// is a C string, so it cannot contain a zero byte, and "" means that nothing is overwritten.
struct RefusedBytes {
    char const* name;
    char const* fixture;      // the bytes to start from
    std::size_t keep;         // keep this many bytes (0 = all)
    std::size_t at;           // then overwrite from here
    char const* replacement;  // with these bytes
    char const* message;
};

class RefusedContent : public ::testing::TestWithParam<RefusedBytes> {};

// Damaged copies of good files: truncation, counts beyond what the file
// holds (checked before anything is allocated), headers that lie.
TEST_P(RefusedContent, NamesTheFileAndTheProblem) {
    RefusedBytes const& c = GetParam();
    std::string bytes = read_file(data_file(c.fixture));
    // An empty result would make the offsets below meaningless; replace throws when its position
    // lies past the end.
    ASSERT_FALSE(bytes.empty());
    if (c.keep) bytes.resize(c.keep);
    std::string const replacement(c.replacement);
    // As many bytes are removed as are put in, so the file keeps its length and everything after
    // the damage stays at its offset.
    if (!replacement.empty()) bytes.replace(c.at, replacement.size(), replacement);
    TempDir const dir;
    // The copy keeps the fixture's extension, "small_stored.npz" becoming "damaged.npz", so that
    // read_field picks the same reader.
    std::string const path =
        dir.file(std::string("damaged") + std::string(c.fixture).substr(std::string(c.fixture).rfind('.')));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Binary mode keeps the bytes as they are.
    std::ofstream(path, std::ios::binary) << bytes;
    formats::FieldReadResult const read = formats::read_field(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error.rfind(path + ": ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
}

// The offsets follow the .npy layout: magic in bytes 0 to 5, version at 6, header length at 8,
// header text from 10. In small_f8.npy the 'shape' key is at 51 and its value at 60, so the
// offsets hold only for these fixtures. Cut to 300 bytes, the file has fewer than 240 left for
// data. The counts 300000 * 500000 * 2 * 8 give the 2400000000000 bytes, while the larger shape
// has about 2e32 elements, beyond 64 bits.
INSTANTIATE_TEST_SUITE_P(
    NumPy, RefusedContent,
    ::testing::Values(
        RefusedBytes{"Truncated", "small_f8.npy", 300, 0, "",
                     "it is truncated: the array of shape (3, 5, 2) and dtype '<f8' needs 240 bytes"},
        RefusedBytes{"NoMagic", "small_f8.npy", 0, 0, "NUMPY!", "does not start with the NumPy array magic"},
        RefusedBytes{"Version", "small_f8.npy", 0, 6, "\x04", "version 4.0 is not one of 1.0, 2.0 and 3.0"},
        RefusedBytes{"HeaderPastTheEnd", "small_f8.npy", 0, 8, "\xff\xff", "header of 65535 bytes runs past the end"},
        RefusedBytes{"CountsBeyondTheFile", "small_f8.npy", 0, 60, "(300000, 500000, 2), }",
                     "needs 2400000000000 bytes"},
        RefusedBytes{"ShapeOverflows", "small_f8.npy", 0, 60, "(99999999999999999, 999999999999999, 2), }",
                     "more elements than any file"},
        RefusedBytes{"NoShape", "small_f8.npy", 0, 51, "'shapx'", "lacks one of 'descr', 'fortran_order' and 'shape'"},
        RefusedBytes{"BrokenDict", "small_f8.npy", 0, 10, "[", "does not start with '{'"},
        RefusedBytes{"TruncatedArchive", "small_stored.npz", 700, 0, "",
                     "the zip archive is truncated: its end record is missing"},
        RefusedBytes{"StoredMemberChanged", "small_stored.npz", 0, 56, "XY",
                     "the array 'u': it does not start with the NumPy array magic"},
        RefusedBytes{"DeflatedMemberChanged", "small_deflated.npz", 0, 120, "XYZW", "the member 'u.npy' is damaged"},
        RefusedBytes{"NotAnArchive", "small_stored.npz", 0, 0, "NUMPY", "it is not a zip archive"}),
    [](auto const& info) { return std::string(info.param.name); });

// The counts are 64-bit so that the cases can go past the 2147483647 nodes a field can hold.
struct GridCounts {
    std::uint64_t nx, ny, bytes, bytes_per_node;
    char const* message;  // "" = accepted
};

// The checks every reader makes before it allocates for the counts it found.
TEST(GridCounts, AreCheckedBeforeAllocating) {
    // The cases sit on the limits. 2 by 2 nodes of 16 bytes need exactly the 64 given. 65536 *
    // 32768 is 2147483648, one node too many, while 46340 * 46341 = 2147441940 still fits; both
    // get 2^62 bytes so that the data size cannot be what refuses them. 100 by 100 nodes need
    // 160000 bytes, and 159999 / 16 rounds down to 9999.
    GridCounts const cases[] = {
        {2, 2, 64, 16, ""},
        {1, 5, 1000, 16, "the grid has 1 columns by 5 rows, but a field needs at least 2 columns and 2 rows"},
        {5, 0, 1000, 16, "the grid has 5 columns by 0 rows, but a field needs at least 2 columns and 2 rows"},
        {65536, 32768, 1ull << 62, 16,
         "65536 columns by 32768 rows make more nodes than the 2147483647 a field can hold"},
        {46340, 46341, 1ull << 62, 16, ""},
        {100, 100, 159999, 16,
         "100 columns by 100 rows make 10000 nodes, but the 159999 bytes of data hold at most 9999"},
    };
    for (GridCounts const& c : cases)
        EXPECT_EQ(formats::check_grid_counts(c.nx, c.ny, c.bytes, c.bytes_per_node), c.message)
            << c.nx << " x " << c.ny;
}

// Covers how the reader is chosen: a format named in the options wins, otherwise the extension
// decides, in either case of letters, and .vec is the fallback.
TEST(ReadField, TheFormatComesFromTheExtensionOrIsNamed) {
    formats::FieldReadResult const unknown =
        formats::read_field(data_file("small_f8.npy"), formats::ReadOptions{"xyz", {}, {}, {}, {}});
    // An unknown format is reported without the path prefix that the other refusals carry, so the
    // whole message is compared.
    EXPECT_EQ(unknown.error, "unknown format 'xyz' (known: " + formats::known_formats() + ")");
    // Any other name is a .vec, as it always was.
    EXPECT_EQ(formats::format_for("field.bin", {}), "vec");
    // "-" has no extension and falls back to vec; the next check shows that a named format
    // overrides this.
    EXPECT_EQ(formats::format_for("-", {}), "vec");
    EXPECT_EQ(formats::format_for("-", formats::ReadOptions{"npz", {}, {}, {}, {}}), "npz");
    EXPECT_EQ(formats::format_for("FIELD.NPY", {}), "npy");
    EXPECT_EQ(formats::format_for("field.txt", {}), "csv");
    // The content decides, not the name: an .npy read as .vec is refused by the .vec reader.
    formats::FieldReadResult const as_vec =
        formats::read_field(data_file("small_f8.npy"), formats::ReadOptions{"vec", {}, {}, {}, {}});
    EXPECT_FALSE(as_vec);
    EXPECT_EQ(as_vec.error.rfind(data_file("small_f8.npy") + ": ", 0), 0u) << as_vec.error;
    // For a file that cannot be found, only the name in the message is required, not its place or
    // the wording.
    formats::FieldReadResult const missing = formats::read_field(data_file("no_such_file.npy"));
    EXPECT_NE(missing.error.find("no_such_file.npy"), std::string::npos) << missing.error;
}

// Holds read_field to the result of read_vec_file on the same file: equal width, and samples equal
// without tolerance. A .vec gives no coordinates, so no frame may appear.
TEST(ReadField, AVecFileIsTheClassicField) {
    formats::FieldReadResult const read = formats::read_field(data_file("common_field.vec"));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, "vec");
    EXPECT_FALSE(read.field->has_frame());
    VecReadResult const classic = read_vec_file(data_file("common_field.vec"));
    ASSERT_TRUE(classic);
    EXPECT_EQ(read.field->width(), classic.field->width());
    for (std::size_t k = 0; k < classic.field->samples().size(); ++k) {
        EXPECT_EQ(read.field->samples()[k].x, classic.field->samples()[k].x);
        EXPECT_EQ(read.field->samples()[k].y, classic.field->samples()[k].y);
    }
}

}  // namespace
}  // namespace corvane::testing
