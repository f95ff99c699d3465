// The VTK and NetCDF readers over files that VTK's own writers and the
// NetCDF library wrote (tools/write_vtk_netcdf_fixtures.py): every sample
// read is the value written, with the file's frame and its masked node.

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"
#include "formats/readers.h"

namespace corvane::testing {
namespace {

struct WrittenField {
    char const* file;
    char const* array = "";                                  // --array
    std::vector<std::pair<std::string, long>> indices = {};  // --index
    double scale = 1.0;                                      // the fixture's samples are small_sample times this
    bool masked = true;                                      // node (3, 2) is masked
    DataFrame frame = {-1.5, 2.0, 0.5, 0.25};
    char const* format = "";
};

std::string row_name(WrittenField const& f) {
    std::string name = fixture_test_name(f.file);
    if (*f.array) name += std::string("_array_") + f.array;
    return name;
}

class WrittenFields : public ::testing::TestWithParam<WrittenField> {};

TEST_P(WrittenFields, ReadTheValuesTheToolWrote) {
    WrittenField const& f = GetParam();
    formats::ReadOptions options;
    options.array_name = f.array;
    options.indices = f.indices;
    formats::FieldReadResult const read = formats::read_field(data_file(f.file), options);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, f.format);
    RegularGridField const& field = *read.field;
    expect_small_samples(field, f.scale);
    ASSERT_TRUE(field.has_frame());
    EXPECT_EQ(field.frame().origin_x, f.frame.origin_x);
    EXPECT_EQ(field.frame().origin_y, f.frame.origin_y);
    EXPECT_EQ(field.frame().spacing_x, f.frame.spacing_x);
    EXPECT_EQ(field.frame().spacing_y, f.frame.spacing_y);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(field.is_masked_node(i, j), f.masked && i == 3 && j == 2) << "column " << i << ", row " << j;
    EXPECT_EQ(field.has_mask(), f.masked);
}

// Every encoding VTK's two writers produce. The arrays fixtures hold a
// scalar array before the vectors and a second vector array ("wind", twice
// the samples, float64; a FIELD array in the legacy format) after them.
INSTANTIATE_TEST_SUITE_P(
    Vtk, WrittenFields,
    ::testing::Values(
        WrittenField{.file = "vtk_ascii.vtk", .format = "vtk"}, WrittenField{.file = "vtk_binary.vtk", .format = "vtk"},
        WrittenField{.file = "vtk_arrays_ascii.vtk", .format = "vtk"},
        WrittenField{.file = "vtk_arrays_binary.vtk", .format = "vtk"},
        WrittenField{.file = "vtk_arrays_ascii.vtk", .array = "wind", .scale = 2.0, .masked = false, .format = "vtk"},
        WrittenField{.file = "vtk_arrays_binary.vtk", .array = "wind", .scale = 2.0, .masked = false, .format = "vtk"},
        WrittenField{.file = "vtk_int_binary.vtk", .scale = 4.0, .masked = false, .format = "vtk"},
        WrittenField{.file = "vti_ascii.vti", .format = "vti"}, WrittenField{.file = "vti_binary.vti", .format = "vti"},
        WrittenField{.file = "vti_binary_uint64.vti", .format = "vti"},
        WrittenField{.file = "vti_zlib.vti", .format = "vti"},
        WrittenField{.file = "vti_zlib_uint64.vti", .format = "vti"},
        WrittenField{.file = "vti_zlib_huge_block.vti", .format = "vti"},
        WrittenField{.file = "vti_appended.vti", .format = "vti"},
        WrittenField{.file = "vti_appended_zlib.vti", .format = "vti"},
        WrittenField{.file = "vti_appended_base64.vti", .format = "vti"},
        WrittenField{.file = "vti_arrays.vti", .format = "vti"},
        WrittenField{.file = "vti_arrays.vti", .array = "wind", .scale = 2.0, .masked = false, .format = "vti"},
        WrittenField{.file = "vti_int16.vti", .scale = 4.0, .masked = false, .format = "vti"}),
    [](auto const& info) { return row_name(info.param); });

// Classic with a record dimension and _FillValue; NetCDF-4, deflated, short
// packed with scale_factor and add_offset and a missing_value, four
// dimensions; 64-bit offset with latitudes from north to south and no
// coordinate variable on x (whose nodes then lie at their indices).
INSTANTIATE_TEST_SUITE_P(
    NetCdf, WrittenFields,
    ::testing::Values(WrittenField{.file = "nc_classic.nc", .indices = {{"time", 1}}, .format = "nc"},
                      WrittenField{.file = "nc_netcdf4.nc", .indices = {{"time", 1}, {"depth", 2}}, .format = "nc"},
                      WrittenField{
                          .file = "nc_names.nc", .masked = false, .frame = {0.0, 2.0, 1.0, 0.25}, .format = "nc"}),
    [](auto const& info) { return row_name(info.param); });

// Without --array, a .vti's PointData Vectors attribute picks the array; when
// it names none there is, the first array of 2 or 3 components is read.
TEST(VtiReader, ThePointDataVectorsAttributeChoosesTheArray) {
    std::ifstream in(data_file("vti_arrays.vti"), std::ios::binary);
    std::string const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_NE(bytes.find("Vectors=\"velocity\""), std::string::npos);
    for (auto [marked, scale] : {std::pair{"Vectors=\"wind\"    ", 2.0}, std::pair{"Vectors=\"gone\"    ", 1.0}}) {
        std::string changed = bytes;
        changed.replace(changed.find("Vectors=\"velocity\""), std::string(marked).size(), marked);
        formats::FieldReadResult const read = formats::parse_vti(changed, "arrays.vti", {});
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.field->sample(1, 2).x, small_sample(1, 2).x * scale) << marked;
    }
}

// Without --index every other dimension is at 0: record 0 of the classic
// fixture holds zeros, the NetCDF-4 one's zeros packed as -4.
TEST(NetCdfReader, OtherDimensionsDefaultToTheFirstIndex) {
    for (char const* file : {"nc_classic.nc", "nc_netcdf4.nc"}) {
        formats::FieldReadResult const read = formats::read_field(data_file(file));
        ASSERT_TRUE(read) << read.error;
        EXPECT_FALSE(read.field->has_mask()) << file;
        for (Vector2 s : read.field->samples()) {
            EXPECT_EQ(s.x, 0.0) << file;
            EXPECT_EQ(s.y, 0.0) << file;
        }
    }
}

// The classic fixture's variables are found by their standard names; named
// with --u and --v they read the same, and swapped they swap.
TEST(NetCdfReader, NamedVariablesOverrideTheStandardNames) {
    formats::ReadOptions options;
    options.indices = {{"time", 1}};
    formats::FieldReadResult const found = formats::read_field(data_file("nc_classic.nc"), options);
    options.u_name = "water_north";
    options.v_name = "water_east";
    formats::FieldReadResult const swapped = formats::read_field(data_file("nc_classic.nc"), options);
    ASSERT_TRUE(found) << found.error;
    ASSERT_TRUE(swapped) << swapped.error;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            if (found.field->is_masked_node(i, j)) continue;
            EXPECT_EQ(swapped.field->sample(i, j).x, found.field->sample(i, j).y);
            EXPECT_EQ(swapped.field->sample(i, j).y, found.field->sample(i, j).x);
        }
}

// The common field, written by VTK and NetCDF from the same values as the
// NumPy file: the same samples bit for bit and the same frame, so the same
// placement follows.
TEST(VtkNetCdfReaders, GiveTheCommonFieldAsNumPyDoes) {
    formats::FieldReadResult const numpy = formats::read_field(data_file("common_field.npy"));
    ASSERT_TRUE(numpy) << numpy.error;
    for (char const* file : {"common_field.vtk", "common_field.vti", "common_field.nc"}) {
        formats::FieldReadResult const read = formats::read_field(data_file(file));
        ASSERT_TRUE(read) << read.error;
        RegularGridField const& a = *read.field;
        RegularGridField const& b = *numpy.field;
        ASSERT_EQ(a.x_samples(), b.x_samples()) << file;
        ASSERT_EQ(a.y_samples(), b.y_samples()) << file;
        for (std::size_t k = 0; k < a.samples().size(); ++k) {
            EXPECT_EQ(a.samples()[k].x, b.samples()[k].x) << file << " node " << k;
            EXPECT_EQ(a.samples()[k].y, b.samples()[k].y) << file << " node " << k;
        }
        EXPECT_EQ(a.width(), b.width()) << file;
        EXPECT_EQ(a.height(), b.height()) << file;
        // The .npy has no coordinates; these files give x and y in [-3, 3]:
        // 21 nodes 6 / 20 = 0.3 apart, as the .npz's coordinates give them.
        EXPECT_EQ(a.frame().origin_x, -3.0) << file;
        EXPECT_EQ(a.frame().origin_y, -3.0) << file;
        EXPECT_EQ(a.frame().spacing_x, 6.0 / 20.0) << file;
        EXPECT_EQ(a.frame().spacing_y, 6.0 / 20.0) << file;
    }
}

}  // namespace
}  // namespace corvane::testing
