// Bad VTK and NetCDF input: damaged copies of the files the formats' own
// tools wrote. Each refusal names the file and the place; counts are
// checked against what the file holds before anything is allocated.

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// Runs one parameterized test over a table of cases, each pairing a fixture file and an edit of
// its bytes, or a set of read options, with the exact error text expected. damaged_bytes applies
// the edit in memory, and the test writes the result to a temporary file, reads it back through
// formats::read_field and compares the error. The three suites at the end supply the cases, one
// for each of legacy VTK, VTK XML and NetCDF. Cases about a wrong request leave the bytes alone
// and build their options with array, index or velocity.
struct Damage {
    // Becomes the last part of the test's name through the lambda that ends each suite, so it must
    // be letters and digits only and unique within its suite. The same name may recur in another
    // suite, as ThreeD does, because the prefixes Vtk and Vti tell them apart.
    char const* name;
    char const* fixture;
    // A std::string and not a char pointer, here and in replace, because NetCDF header patterns
    // contain zero bytes, which would end a C string early. Left empty, it skips the replacement
    // step altogether.
    std::string find = "";     // every occurrence is replaced ...
    std::string replace = "";  // ... by this
    std::size_t cut = 0;       // then this many bytes are dropped from the end
    // With no text to find and no cut, the fixture is read exactly as it stands, and these options
    // or the fixture's own content must cause the refusal.
    formats::ReadOptions options = {};
    std::string message = "";  // the message after "PATH: "
};

// Replaces first and cuts afterwards, so the cut counts from the end of the already edited bytes.
// It reports a bad case through EXPECT because gtest's ASSERT macros return without a value and
// can't be used in a function that returns a string.
std::string damaged_bytes(Damage const& d) {
    std::ifstream in(data_file(d.fixture), std::ios::binary);
    // The braces matter: with parentheses this line would be parsed as the declaration of a
    // function. The stream buffer iterators, together with binary mode, copy whitespace, line ends
    // and zero bytes unchanged.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixture that can't be opened gives an empty string rather than an exception, so this check
    // is what names the missing file.
    EXPECT_FALSE(bytes.empty()) << d.fixture;
    if (!d.find.empty()) {
        // If a fixture is regenerated and no longer holds the text, the copy would go through
        // undamaged; this points at the stale pattern instead of leaving only a puzzling failure
        // further on.
        EXPECT_NE(bytes.find(d.find), std::string::npos) << d.find;
        // The search resumes behind the inserted text, because a replacement may contain the text
        // it replaces. DimensionsTwice turns the 14 bytes of the POINT_DATA line into 31 that
        // begin with the same 14; searching again from the same place would find them forever.
        for (std::size_t at = bytes.find(d.find); at != std::string::npos;
             at = bytes.find(d.find, at + d.replace.size()))
            bytes.replace(at, d.find.size(), d.replace);
    }
    // The minimum keeps the unsigned subtraction from wrapping round when the cut exceeds the
    // size; the result is then an empty file. In TruncatedBinary, 15 tuples of three 4-byte floats
    // take 180 bytes; without the last 40, 11 whole tuples remain, as its message says.
    bytes.resize(bytes.size() - std::min(d.cut, bytes.size()));
    return bytes;
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsRefusedNamingTheFileAndThePlace) {
    Damage const& d = GetParam();
    TempDir const dir;
    std::string const file(d.fixture);
    // The copy keeps the fixture's extension, so vtk_ascii.vtk becomes damaged.vtk. A fixture name
    // must therefore contain a dot: without one, rfind gives npos and substr throws.
    std::string const path = dir.file("damaged" + file.substr(file.rfind('.')));
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before read_field opens it.
    std::ofstream(path, std::ios::binary) << damaged_bytes(d);
    formats::FieldReadResult const read = formats::read_field(path, d.options);
    // Stops the test here if a field came back, since there would be no refusal to compare.
    ASSERT_FALSE(read);
    // Compares the whole text, not a part of it, so a change of wording in a reader must be
    // repeated in the tables below. The expected messages are written as in_cli_words returns
    // them, with options spelled --array, --index or --u.
    EXPECT_EQ(in_cli_words(read.error), path + ": " + d.message);
}

formats::ReadOptions array(char const* name) {
    formats::ReadOptions options;
    options.array_name = name;
    return options;
}

// Selects entry k along one dimension, counted from 0: the fixture's time dimension has 2 entries,
// so the case that asks for time=2 is just one past the last.
formats::ReadOptions index(char const* dimension, long k) {
    formats::ReadOptions options;
    options.indices = {{dimension, k}};
    return options;
}

// Passes both names on unchecked, so that a case can also ask for an incomplete pair and see the
// reader refuse it.
formats::ReadOptions velocity(char const* u, char const* v) {
    formats::ReadOptions options;
    options.u_name = u;
    options.v_name = v;
    return options;
}

// The tail of the message for a type that is not read, kept apart from the table because of its
// length. It must match the reader's list word for word, order included.
std::string const vtk_types =
    "float, double, char, signed_char, unsigned_char, short, unsigned_short, int, unsigned_int, long, unsigned_long, "
    "vtktypeint64, vtktypeuint64 and vtkIdType (64-bit long and ids, as VTK writes them on Linux)";

// Several edits keep the rest of the header consistent so that the intended check is the one
// reached. OneColumn uses 1 by 15, still 15 points, and the cases with counts beyond the file
// change DIMENSIONS and POINT_DATA together: 500 x 300 = 150000. In CountsOverInt32 each side fits
// a 32-bit integer, but 99999 x 99999 = 9999800001 does not. The line numbers in the messages
// count lines of the damaged copy, so a fixture with a changed layout needs new ones.
INSTANTIATE_TEST_SUITE_P(
    Vtk, DamagedFile,
    ::testing::Values(
        Damage{"NotVtk",
               "vtk_ascii.vtk",
               "# vtk",
               "# xyz",
               0,
               {},
               "line 1: not a legacy VTK file (no \"# vtk DataFile Version\" line)"},
        Damage{"OtherDataset",
               "vtk_ascii.vtk",
               "STRUCTURED_POINTS",
               "RECTILINEAR_GRID",
               0,
               {},
               "line 4: DATASET RECTILINEAR_GRID is not read; only STRUCTURED_POINTS (image data) is"},
        Damage{"ThreeD",
               "vtk_3d.vtk",
               "",
               "",
               0,
               {},
               "line 5: DIMENSIONS 5 3 2: the data must be a single layer (one node in z)"},
        Damage{"OneColumn",
               "vtk_binary.vtk",
               "DIMENSIONS 5 3",
               "DIMENSIONS 1 15",
               0,
               {},
               "line 5: DIMENSIONS 1 15: the grid has 1 columns by 15 rows, but a field needs at least 2 columns and 2 "
               "rows"},
        Damage{"CountsOverInt32",
               "vtk_binary.vtk",
               "DIMENSIONS 5 3",
               "DIMENSIONS 99999 99999",
               0,
               {},
               "line 5: DIMENSIONS 99999 99999: 99999 columns by 99999 rows make more nodes than the 2147483647 a "
               "field can hold"},
        // Found by fuzzing: the grid changed after its point count was taken.
        Damage{"DimensionsTwice",
               "vtk_binary.vtk",
               "POINT_DATA 15\n",
               "POINT_DATA 15\nDIMENSIONS 6 3 1\n",
               0,
               {},
               "line 9: DIMENSIONS is given a second time"},
        Damage{"PointDataMismatch",
               "vtk_binary.vtk",
               "POINT_DATA 15",
               "POINT_DATA 16",
               0,
               {},
               "line 8: POINT_DATA 16 does not match DIMENSIONS (15 points)"},
        Damage{"BinaryCountsBeyondTheFile",
               "vtk_binary.vtk",
               "5 3 1\nSPACING 0.5 0.25 1\nORIGIN -1.5 2 0\nPOINT_DATA 15\n",
               "500 300 1\nSPACING 0.5 0.25 1\nORIGIN -1.5 2 0\nPOINT_DATA 150000\n",
               0,
               {},
               "line 9: VECTORS velocity: the file ends after 15 of its 150000 tuples"},
        Damage{"AsciiCountsBeyondTheFile",
               "vtk_ascii.vtk",
               "5 3 1\nSPACING 0.5 0.25 1\nORIGIN -1.5 2 0\nPOINT_DATA 15\n",
               "500 300 1\nSPACING 0.5 0.25 1\nORIGIN -1.5 2 0\nPOINT_DATA 150000\n",
               0,
               {},
               "line 9: VECTORS velocity: declares 150000 tuples, more than the rest of the file holds"},
        Damage{"TruncatedBinary",
               "vtk_binary.vtk",
               "",
               "",
               40,
               {},
               "line 9: VECTORS velocity: the file ends after 11 of its 15 tuples"},
        Damage{"TruncatedAscii",
               "vtk_ascii.vtk",
               "",
               "",
               30,
               {},
               "line 14: VECTORS velocity: the file ends after 12 of its 15 tuples"},
        Damage{"NotANumber",
               "vtk_ascii.vtk",
               "nan",
               "n/a",
               0,
               {},
               "line 14: VECTORS velocity: tuple 13: \"n/a\" is not a number"},
        Damage{"UnsupportedType",
               "vtk_binary.vtk",
               "velocity float",
               "velocity bit",
               0,
               {},
               "line 9: VECTORS velocity: type bit is not read; accepted: " + vtk_types},
        Damage{"ScalarArrayNamed", "vtk_arrays_binary.vtk", "", "", 0, array("pressure"),
               "line 9: SCALARS pressure has 1 component; a vector array has 2 or 3"},
        Damage{"NoSuchArray", "vtk_arrays_binary.vtk", "", "", 0, array("nope"),
               "no point array named \"nope\"; point arrays present: pressure (SCALARS, 1 component), "
               "velocity (VECTORS, 3 components), wind (FIELD, 3 components)"},
        Damage{"NoVectors",
               "vtk_arrays_ascii.vtk",
               "VECTORS velocity",
               "NORMALS velocity",
               0,
               {},
               "no VECTORS in the point data (name another array with --array); point arrays present: "
               "pressure (SCALARS, 1 component), velocity (NORMALS, 3 components), wind (FIELD, 3 components)"}),
    [](auto const& info) { return std::string(info.param.name); });

// Extents include both ends: 0 4 0 2 0 0 is 5 x 3 nodes, and three Float32 components each make
// 180 bytes. HeaderDisagrees asks for 5 x 4 nodes, hence 240. ZlibHeaderDisagrees asks for 5000 x
// 3000 x 12 = 180000000 bytes, while the blocks hold 64 + 64 + 52 = 180. DamagedBlock alters the
// two-byte zlib header, which must be a multiple of 31: x^ is 30814 = 31 x 994, and x_ is one
// more.
INSTANTIATE_TEST_SUITE_P(
    Vti, DamagedFile,
    ::testing::Values(
        Damage{"NotXml", "vti_binary.vti", "", "", 900, {}, "not well-formed XML: Error parsing start element tag"},
        Damage{"NotImageData",
               "vti_binary.vti",
               "type=\"ImageData\"",
               "type=\"PolyData\"",
               0,
               {},
               "a VTK XML file of type \"PolyData\"; only ImageData is read"},
        Damage{"ThreeD",
               "vti_3d.vti",
               "",
               "",
               0,
               {},
               "ImageData: WholeExtent has 2 layers in z; only a single layer is read"},
        Damage{"OneRow",
               "vti_binary.vti",
               "0 4 0 2 0 0",
               "0 4 0 0 0 0",
               0,
               {},
               "ImageData: WholeExtent: the grid has 5 columns by 1 rows, but a field needs at least 2 columns and 2 "
               "rows"},
        Damage{"CountsOverInt32",
               "vti_binary.vti",
               "0 4 0 2 0 0",
               "0 99999 0 99999 0 0",
               0,
               {},
               "ImageData: WholeExtent: 100000 columns by 100000 rows make more nodes than the 2147483647 a field can "
               "hold"},
        Damage{"Rotated",
               "vti_binary.vti",
               "Direction=\"1 0 0 0 1 0",
               "Direction=\"0 1 0 1 0 0",
               0,
               {},
               "ImageData: Direction is not the identity; rotated or flipped images are not read"},
        Damage{"AsciiBeyondTheFile",
               "vti_ascii.vti",
               "0 4 0 2 0 0",
               "0 4999 0 2999 0 0",
               0,
               {},
               "DataArray \"velocity\": it holds fewer values than the 15000000 tuples its extent needs"},
        Damage{"HeaderDisagrees",
               "vti_binary.vti",
               "0 4 0 2 0 0",
               "0 4 0 3 0 0",
               0,
               {},
               "DataArray \"velocity\": its header gives 180 bytes, but the extent and type need 240"},
        Damage{
            "ZlibHeaderDisagrees",
            "vti_zlib.vti",
            "0 4 0 2 0 0",
            "0 4999 0 2999 0 0",
            0,
            {},
            "DataArray \"velocity\": the compression header gives 3 blocks of 64 bytes (the last 52), but the extent "
            "and type need 180000000 bytes"},
        Damage{"TruncatedAppended",
               "vti_appended.vti",
               "",
               "",
               100,
               {},
               "DataArray \"velocity\": the data is cut short: it needs 180 bytes, and at most 110 follow"},
        Damage{"DamagedBlock",
               "vti_appended_zlib.vti",
               "x^",
               "x_",
               0,
               {},
               "DataArray \"velocity\": block 0 does not decompress to its 64 bytes (zlib: data error)"},
        Damage{"NotBase64",
               "vti_binary.vti",
               "AAAAAAAA",
               "AAAA*AAA",
               0,
               {},
               "DataArray \"velocity\": the data is cut short before its header ends (or holds a character that is not "
               "base64)"},
        Damage{"UnsupportedType",
               "vti_binary.vti",
               "Float32",
               "String",
               0,
               {},
               "DataArray \"velocity\": type \"String\" is not read; accepted: Float32, Float64, and Int8 to UInt64 "
               "(converted to double)"},
        Damage{"OtherCompressor",
               "vti_zlib.vti",
               "vtkZLibDataCompressor",
               "vtkLZ4DataCompressor",
               0,
               {},
               "VTKFile: compressor vtkLZ4DataCompressor is not read; only vtkZLibDataCompressor is"},
        Damage{
            "NoSuchArray", "vti_arrays.vti", "", "", 0, array("nope"),
            "PointData has no array named \"nope\"; arrays present: pressure (1 component), velocity (3 components), "
            "wind (3 components)"}),
    [](auto const& info) { return std::string(info.param.name); });

// Replacements here are as long as the text they replace, because a classic NetCDF header stores
// the byte offsets of its data. Patterns with zero bytes need the explicit length 8.
// HeaderCountsBeyondTheFile turns the big-endian count 3 into 0x7f000003 = 2130706435.
// SecondUnlimitedDimension sets the length of lon from 5 to 0, which marks a record dimension.
// Truncated drops 200 of 880 bytes, leaving 680 where the data of time needs 760.
// IndexOfNoDimension and IndexOfASpatialDimension use index 0, so the refusal concerns the
// dimension and not the range.
INSTANTIATE_TEST_SUITE_P(
    NetCdf, DamagedFile,
    ::testing::Values(
        Damage{"NotNetCdf",
               "nc_classic.nc",
               "CDF",
               "XYZ",
               0,
               {},
               "not a readable NetCDF file: NetCDF: Unknown file format"},
        Damage{"HeaderCountsBeyondTheFile",
               "nc_classic.nc",
               std::string("\0\0\0\x0a\0\0\0\x03", 8),
               std::string("\0\0\0\x0a\x7f\0\0\x03", 8),
               0,
               {},
               "not a readable NetCDF file: the header declares 2130706435 dimensions, more than the file holds"},
        // Found by fuzzing: the library divides by every dimension's length but the record one's.
        Damage{"SecondUnlimitedDimension",
               "nc_classic.nc",
               std::string("lon\0\0\0\0\x05", 8),
               std::string("lon\0\0\0\0\0", 8),
               0,
               {},
               "not a readable NetCDF file: the header ends or is damaged in dimension 2"},
        Damage{"Truncated",
               "nc_classic.nc",
               "",
               "",
               200,
               {},
               "not a readable NetCDF file: the file is truncated: the data of variable time ends at byte 760, but the "
               "file has "
               "680 bytes"},
        Damage{"NonUniform",
               "nc_nonuniform.nc",
               "",
               "",
               0,
               {},
               "the x coordinates are not uniformly spaced: x[3] = 3.5 lies 0.5 from the uniform 3 (spacing 1), the "
               "largest deviation; only uniform grids can be read"},
        Damage{"NoSuchVariable", "nc_classic.nc", "", "", 0, velocity("nope", "water_north"),
               "no variable named \"nope\"; variables present: lon, lat, time, water_east, water_north"},
        Damage{"OneComponentNamed", "nc_classic.nc", "", "", 0, velocity("water_east", ""),
               "name both components (--u and --v), not just one"},
        Damage{"NotAGrid", "nc_classic.nc", "", "", 0, velocity("lat", "water_north"),
               "variable lat has 1 dimension; a grid needs 2 or more"},
        Damage{"TextVariable", "nc_names.nc", "", "", 0, velocity("flag", "vo"),
               "variable flag holds characters; accepted: float, double, and the integer types byte to uint64 "
               "(converted to "
               "double)"},
        Damage{"NoVelocity",
               "nc_names.nc",
               "uo",
               "ux",
               0,
               {},
               "no velocity variables found (by standard_name, or named u/v, uo/vo, U/V, u10/v10, uas/vas, "
               "water_u/water_v); name them with --u and --v; variables present: lat, ux, vo, flag"},
        Damage{"IndexOutOfRange", "nc_classic.nc", "", "", 0, index("time", 2),
               "--index time=2: dimension time has 2 entries"},
        Damage{"IndexOfNoDimension", "nc_classic.nc", "", "", 0, index("depth", 0),
               "--index depth: variable water_east has no such dimension; its dimensions: time, lat, lon"},
        Damage{"IndexOfASpatialDimension", "nc_classic.nc", "", "", 0, index("lat", 0),
               "--index lat: lat is a spatial dimension of the grid"},
        Damage{"ZeroScaleFactor",
               "nc_zero_scale.nc",
               "",
               "",
               0,
               {},
               "variable u has a scale_factor of 0, which would make every value 1; the file is damaged"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::testing
