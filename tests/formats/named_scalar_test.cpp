// A scalar of the input file beside the field, read by name for the figures
// to colour or size their lines by: the values on the field's nodes in its
// order, what the file says of them, and refusals that name the file, the
// quantity and the option it was asked for with.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::data_file;

formats::FieldReadResult field_of(std::string const& path, formats::ReadOptions const& options = {}) {
    formats::FieldReadResult read = formats::read_field(path, options);
    EXPECT_TRUE(read) << read.error;
    return read;
}

// The scalar is the field's own u or v where the file holds it twice, in
// the field's node order even where the file's order differs.
struct SameAsComponentCase {
    char const* name;
    char const* file;
    char const* u_name;
    char const* v_name;
    char const* quantity;
    bool is_v;
};

class NamedScalar : public ::testing::TestWithParam<SameAsComponentCase> {};

TEST_P(NamedScalar, HoldsTheFilesValuesOnTheFieldsNodes) {
    SameAsComponentCase const& c = GetParam();
    formats::ReadOptions options;
    options.u_name = c.u_name;
    options.v_name = c.v_name;
    formats::FieldReadResult const read = field_of(data_file(c.file), options);
    ASSERT_TRUE(read);
    formats::ScalarReadResult const scalar =
        formats::read_named_scalar(data_file(c.file), options, c.quantity, *read.field, "--color-by");
    ASSERT_TRUE(scalar) << scalar.error;
    std::vector<Vector2> const& samples = read.field->samples();
    ASSERT_EQ(scalar.values.size(), samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k)
        EXPECT_EQ(scalar.values[k], c.is_v ? samples[k].y : samples[k].x) << "node " << k;
    EXPECT_EQ(scalar.label.name, c.quantity);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedScalar,
    ::testing::Values(SameAsComponentCase{"npz_member", "small_named.npz", "east", "north", "north", true},
                      SameAsComponentCase{"csv_column", "small_header_order.csv", "", "", "v", true},
                      SameAsComponentCase{"nc_variable", "common_field.nc", "", "", "u", false}),
    [](auto const& info) { return std::string(info.param.name); });

// A CF basin stored north to south with land at four nodes: the scalar is
// turned round like the field, masked where it is missing, and labelled by
// its long_name and units; the coordinates carry theirs. The NetCDF-4 file
// (read in the reader's own process) says the same as the classic one.
class NetcdfBasin : public ::testing::TestWithParam<char const*> {};

TEST_P(NetcdfBasin, VariableIsTurnedLikeTheFieldAndLabelled) {
    std::string const path = data_file(GetParam());
    formats::FieldReadResult const read = field_of(path);
    ASSERT_TRUE(read);
    RegularGridField const& field = *read.field;
    ASSERT_EQ(field.x_samples(), 9);
    ASSERT_EQ(field.y_samples(), 7);
    EXPECT_EQ(read.description.x.text(), "longitude (degrees_east)");
    EXPECT_EQ(read.description.y.text(), "latitude (degrees_north)");
    EXPECT_EQ(read.description.u.units, "m s-1");
    EXPECT_EQ(read.description.u.text(false), "uo (m s-1)");

    formats::ScalarReadResult const temp = formats::read_named_scalar(path, {}, "temp", field, "--color-by");
    ASSERT_TRUE(temp) << temp.error;
    // temp = 12 + i / 2 on every water node; the land is columns 3-4 of the
    // file's rows 2-3, rows 3-4 counted from the south.
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            double const value = temp.values[static_cast<std::size_t>(j * 9 + i)];
            if (i >= 3 && i <= 4 && j >= 3 && j <= 4) EXPECT_TRUE(std::isnan(value)) << i << "," << j;
            else EXPECT_DOUBLE_EQ(value, 12.0 + 0.5 * i) << i << "," << j;
        }
    EXPECT_EQ(temp.label.text(), "sea surface temperature (degC)");
}

INSTANTIATE_TEST_SUITE_P(Files, NetcdfBasin, ::testing::Values("figure_basin.nc", "figure_basin_nc4.nc"),
                         [](auto const& info) { return testing::fixture_test_name(info.param); });

TEST(NamedScalar, FormatsWithoutNamesSayWhereNamesAreRead) {
    EXPECT_EQ(formats::formats_with_named_scalars(), "npz nc csv");
    formats::QuantityLabel const bare{"lon", "", ""}, with_units{"lon", "", "degrees_east"};
    EXPECT_EQ(bare.text(false), "") << "a bare name is no label for an axis";
    EXPECT_EQ(bare.text(), "lon");
    EXPECT_EQ(with_units.text(false), "lon (degrees_east)");
}

// Every refusal names the option, the quantity and the file, and says what
// is wrong.
struct RefusalCase {
    char const* name;
    char const* file;  // in the data folder; "-" for standard input
    char const* quantity;
    std::vector<char const*> parts;  // each in the message
};

class NamedScalarRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NamedScalarRefusal, NamesTheOptionTheQuantityAndTheFile) {
    RefusalCase const& c = GetParam();
    std::string const field_file = std::string(c.file) == "-" ? "common_field.npz" : c.file;
    formats::FieldReadResult const read = field_of(data_file(field_file));
    ASSERT_TRUE(read);
    std::string const path = std::string(c.file) == "-" ? "-" : data_file(c.file);
    formats::ScalarReadResult const scalar =
        formats::read_named_scalar(path, {}, c.quantity, *read.field, "--line-width-by");
    ASSERT_FALSE(scalar);
    EXPECT_TRUE(scalar.values.empty());
    EXPECT_TRUE(scalar.error.starts_with(std::string("--line-width-by ") + c.quantity + ": ")) << scalar.error;
    if (path != "-") {
        EXPECT_NE(scalar.error.find(c.file), std::string::npos) << scalar.error;
    }
    for (char const* part : c.parts) EXPECT_NE(scalar.error.find(part), std::string::npos) << scalar.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedScalarRefusal,
    ::testing::Values(
        RefusalCase{"npz_missing_member",
                    "common_field.npz",
                    "speed",
                    {"there is no array 'speed' (--line-width-by NAME names another)", "'u', 'v', 'x', 'y'"}},
        RefusalCase{"npz_member_of_another_shape", "common_field.npz", "x", {"'x'", "shape"}},
        RefusalCase{"nc_missing_variable", "figure_basin.nc", "salt", {"no variable named \"salt\"", "temp"}},
        RefusalCase{"nc_variable_on_another_grid",
                    "figure_basin.nc",
                    "band_value",
                    {"'band_value' lies on a grid of 3 x 9 nodes", "the field on one of 7 x 9"}},
        RefusalCase{"csv_missing_column", "small_header_order.csv", "w", {"the columns present"}},
        RefusalCase{"vec_has_no_names", "common_field.vec", "u", {"has no named scalars", "npz nc csv"}},
        RefusalCase{"standard_input_is_read_once", "-", "u", {"standard input is read once"}}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
