// corvane-place over fields read from data: the same placement as .vec where
// the domains agree, outputs in the data's own coordinates, distances in its
// units, standard input, and the usage errors of the reading options.

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/data_files.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

class DataFieldCli : public ::testing::Test {
protected:
    ChildResult place(std::vector<std::string> args, std::string const& stdin_path = "/dev/null") {
        ChildOptions options;
        options.args = std::move(args);
        options.args.push_back("--quiet");
        options.stdin_path = stdin_path;
        return run_child(dir_, options);
    }
    // Every output of one run, by option, into files named PREFIX.option.
    std::vector<std::string> outputs(std::string const& prefix) {
        return {"--stl",         dir_.file(prefix + ".stl"),   "--svg",         dir_.file(prefix + ".svg"),
                "--svg-tapered", dir_.file(prefix + ".t.svg"), "--vtk",         dir_.file(prefix + ".vtk"),
                "--eps",         dir_.file(prefix + ".eps"),   "--eps-tapered", dir_.file(prefix + ".t.eps")};
    }
    void expect_same_files(std::string const& a, std::string const& b) {
        for (char const* suffix : {".stl", ".svg", ".t.svg", ".vtk", ".eps", ".t.eps"}) {
            std::string const first = read_file(dir_.file(a + suffix));
            ASSERT_FALSE(first.empty()) << a << suffix;
            EXPECT_TRUE(first == read_file(dir_.file(b + suffix))) << a << suffix << " differs from " << b << suffix;
        }
    }
    TempDir dir_;
};

// A square float64 .npy with square cells has the .vec field's very domain;
// in domain coordinates and with the distance in per cent the files match
// those of the same samples given as .vec to the last byte.
TEST_F(DataFieldCli, SquareNpyGivesTheFilesOfTheSameVec) {
    std::vector<std::string> vec_args{data_file("common_field.vec"), "--separating-percent", "1.5"};
    std::vector<std::string> npy_args{data_file("common_field.npy"), "--separating-percent", "1.5", "--coordinates",
                                      "domain"};
    for (std::string const& a : outputs("vec")) vec_args.push_back(a);
    for (std::string const& a : outputs("npy")) npy_args.push_back(a);
    ASSERT_EQ(place(vec_args).exit_code, 0);
    ASSERT_EQ(place(npy_args).exit_code, 0);
    expect_same_files("vec", "npy");
}

// A .vec has no frame: the default data coordinates are its domain.
TEST_F(DataFieldCli, AVecIsWrittenInItsDomainEitherWay) {
    std::vector<std::string> data_args{data_file("common_field.vec")};
    std::vector<std::string> domain_args{data_file("common_field.vec"), "--coordinates", "domain"};
    for (std::string const& a : outputs("data")) data_args.push_back(a);
    for (std::string const& a : outputs("domain")) domain_args.push_back(a);
    ASSERT_EQ(place(data_args).exit_code, 0);
    ASSERT_EQ(place(domain_args).exit_code, 0);
    expect_same_files("data", "domain");
}

std::vector<double> vtk_coordinates(std::string const& text) {
    std::istringstream in(text);
    std::string word;
    std::size_t points = 0;
    while (in >> word && word != "POINTS") {
    }
    in >> points >> word;
    std::vector<double> values(points * 3);
    for (double& value : values) in >> value;
    return values;
}

// The field on [-3, 3] x [-3, 3]: the data outputs hold each point of the
// domain outputs at origin + p * (6 / 512); EPS keeps its page.
TEST_F(DataFieldCli, OutputsAreInTheDataCoordinatesAndEpsKeepsItsFrame) {
    std::vector<std::string> data_args{data_file("common_field.npz")};
    std::vector<std::string> domain_args{data_file("common_field.npz"), "--coordinates", "domain"};
    for (std::string const& a : outputs("data")) data_args.push_back(a);
    for (std::string const& a : outputs("domain")) domain_args.push_back(a);
    ASSERT_EQ(place(data_args).exit_code, 0);
    ASSERT_EQ(place(domain_args).exit_code, 0);
    std::vector<double> const data = vtk_coordinates(read_file(dir_.file("data.vtk")));
    std::vector<double> const domain = vtk_coordinates(read_file(dir_.file("domain.vtk")));
    ASSERT_EQ(data.size(), domain.size());
    ASSERT_GT(data.size(), 300u);
    for (std::size_t k = 0; k < data.size(); k += 3) {
        EXPECT_EQ(data[k], -3.0 + domain[k] * (6.0 / 512.0)) << k;
        EXPECT_EQ(data[k + 1], -3.0 + domain[k + 1] * (6.0 / 512.0)) << k;
    }
    EXPECT_TRUE(read_file(dir_.file("data.stl")).starts_with("6 6\n"));
    EXPECT_NE(read_file(dir_.file("data.svg")).find("width=\"512\" height=\"512\" viewBox=\"-3 -3 6 6\""),
              std::string::npos);
    EXPECT_EQ(read_file(dir_.file("data.eps")), read_file(dir_.file("domain.eps")));
    EXPECT_EQ(read_file(dir_.file("data.t.eps")), read_file(dir_.file("domain.t.eps")));
}

// --separating-distance is in the field's units: 0.1171875 of the 6 units
// across is 10 of the 512.
TEST_F(DataFieldCli, TheSeparatingDistanceIsInTheFieldsUnits) {
    ASSERT_EQ(place({data_file("common_field.npz"), "--separating-distance", "0.1171875", "--coordinates", "domain",
                     "--stl", dir_.file("data.stl")})
                  .exit_code,
              0);
    ASSERT_EQ(
        place({data_file("common_field.vec"), "--separating-distance", "10", "--stl", dir_.file("vec.stl")}).exit_code,
        0);
    EXPECT_EQ(read_file(dir_.file("data.stl")), read_file(dir_.file("vec.stl")));

    ChildResult const far =
        place({data_file("common_field.npz"), "--separating-distance", "1", "--stl", dir_.file("x.stl")});
    EXPECT_EQ(far.exit_code, 2);
    EXPECT_EQ(far.err,
              "corvane-place: --separating-distance is in the field's units here and must be between 0.006 "
              "and 0.6 (0.1 to 10 % of its longer side, 6), got '1'\n");

    // A .vec, also one known by its content only, keeps the range in domain units.
    std::filesystem::copy_file(data_file("common_field.vec"), dir_.file("field.txt"));
    for (std::string const& field : {data_file("common_field.vec"), dir_.file("field.txt")}) {
        ChildResult const classic = place({field, "--separating-distance", "0.2", "--stl", dir_.file("y.stl")});
        EXPECT_EQ(classic.exit_code, 2) << field;
        EXPECT_EQ(classic.err,
                  "corvane-place: --separating-distance must be a number between 0.512 and 51.2, got '0.2'\n");
    }
}

TEST_F(DataFieldCli, StandardInputWithAFormat) {
    ASSERT_EQ(place({"-", "--format", "npz", "--stl", dir_.file("in.stl")}, data_file("common_field.npz")).exit_code,
              0);
    ASSERT_EQ(place({data_file("common_field.npz"), "--stl", dir_.file("file.stl")}).exit_code, 0);
    EXPECT_EQ(read_file(dir_.file("in.stl")), read_file(dir_.file("file.stl")));
}

// The colours of the lines and arrows of an SVG, in order, and its arrows.
std::vector<std::string> colours_of(std::string const& svg) {
    std::vector<std::string> colours;
    std::regex const colour("(stroke|fill)=\"(#[0-9a-f]{6})\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator(); ++it)
        colours.push_back((*it)[2]);
    return colours;
}

std::size_t count_of(std::string const& text, std::string const& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// The figures of a data field are drawn in its coordinates: the magnitude is
// looked up where the lines are and the arrows are spaced in its units, so
// the colours and the arrows are those of the same figure in the domain.
TEST_F(DataFieldCli, FiguresInDataCoordinatesMatchThoseInTheDomain) {
    // No colour bar: its text would bring in fontconfig, whose cache the leak
    // checker of the sanitizer build reports.
    std::vector<std::string> const style{"--arrows", "--color-by", "magnitude"};
    std::vector<std::string> data_args{data_file("common_field.npz"), "-o", dir_.file("data.svg"), "-o",
                                       dir_.file("data.png"),         "-o", dir_.file("data.pdf")};
    std::vector<std::string> domain_args{data_file("common_field.npz"), "--coordinates", "domain", "-o",
                                         dir_.file("domain.svg")};
    data_args.insert(data_args.end(), style.begin(), style.end());
    domain_args.insert(domain_args.end(), style.begin(), style.end());
    ASSERT_EQ(place(data_args).exit_code, 0);
    ASSERT_EQ(place(domain_args).exit_code, 0);
    std::string const data = read_file(dir_.file("data.svg"));
    std::string const domain = read_file(dir_.file("domain.svg"));
    EXPECT_NE(data.find("viewBox=\"-3.11719 -3.11719 "), std::string::npos) << data.substr(0, 300);
    EXPECT_GT(count_of(data, "<polygon"), 20u);
    EXPECT_EQ(count_of(data, "<polygon"), count_of(domain, "<polygon"));
    std::vector<std::string> const colours = colours_of(data);
    EXPECT_GT(colours.size(), 100u);
    EXPECT_EQ(colours, colours_of(domain));
    EXPECT_TRUE(read_file(dir_.file("data.png")).starts_with("\x89PNG"));
    EXPECT_TRUE(read_file(dir_.file("data.pdf")).starts_with("%PDF"));
}

// masked_obstacle.npz masks the disk x^2 + y^2 < 1 on the grid of 21 x 21
// nodes over [-3, 3]^2: no point of any output lies in the cell of a masked
// node (the points nearer to it than to any other), in data or domain
// coordinates, and lines go on beside the disk in the cells with a masked
// corner.
TEST_F(DataFieldCli, NoOutputHasAPointInAMaskedCell) {
    auto const masked_node = [](int i, int j) {
        double const x = -3.0 + 0.3 * i, y = -3.0 + 0.3 * j;
        return x * x + y * y < 1.0;
    };
    // Whether p lies inside the cell of a masked node, by more than the
    // written coordinates' rounding; `low` and `step` give the node positions.
    auto const in_masked_cell = [&](double x, double y, double low, double step) {
        double const fx = (x - low) / step, fy = (y - low) / step;
        double const i = std::round(fx), j = std::round(fy);
        return std::fabs(fx - i) < 0.5 - 1e-4 && std::fabs(fy - j) < 0.5 - 1e-4 &&
               masked_node(static_cast<int>(i), static_cast<int>(j));
    };
    auto const beside_mask = [&](double x, double y, double low, double step) {
        int const i = static_cast<int>(std::floor((x - low) / step)),
                  j = static_cast<int>(std::floor((y - low) / step));
        return masked_node(i, j) || masked_node(i + 1, j) || masked_node(i, j + 1) || masked_node(i + 1, j + 1);
    };
    for (bool const domain : {false, true}) {
        SCOPED_TRACE(domain ? "domain" : "data");
        std::vector<std::string> args{data_file("masked_obstacle.npz"),
                                      "--separating-percent",
                                      "1.5",
                                      "--vtk",
                                      dir_.file("m.vtk"),
                                      "--stl",
                                      dir_.file("m.stl"),
                                      "-o",
                                      dir_.file("m.svg"),
                                      "--arrows"};
        if (domain) args.insert(args.end(), {"--coordinates", "domain"});
        ASSERT_EQ(place(args).exit_code, 0);
        std::vector<double> const points = vtk_coordinates(read_file(dir_.file("m.vtk")));
        ASSERT_GT(points.size(), 300u);
        double const low = domain ? 0.0 : -3.0, step = domain ? 512.0 / 20.0 : 0.3;
        std::size_t inside = 0, beside = 0;
        for (std::size_t k = 0; k < points.size(); k += 3) {
            inside += in_masked_cell(points[k], points[k + 1], low, step);
            beside += beside_mask(points[k], points[k + 1], low, step);
        }
        EXPECT_EQ(inside, 0u);
        EXPECT_GT(beside, 20u);
        EXPECT_TRUE(read_file(dir_.file("m.stl")).starts_with(domain ? "512 512\n" : "6 6\n"));
        EXPECT_GT(count_of(read_file(dir_.file("m.svg")), "<polygon"), 10u);
    }
}

// The masked disk of masked_obstacle.npz is 7 nodes wide: --fill-gaps 6
// leaves it (the same files as without), 7 fills it from the flow around it,
// and lines then cross it.
TEST_F(DataFieldCli, FillGapsFillsTheDiskOnlyWhenItIsNarrowEnough) {
    std::size_t disk = 0;
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) disk += std::hypot(-3.0 + 0.3 * i, -3.0 + 0.3 * j) < 1.0;
    ASSERT_EQ(disk, 37u);
    auto const run = [&](std::string const& width, std::string const& prefix) {
        std::vector<std::string> args{data_file("masked_obstacle.npz"), "--fill-gaps", width};
        std::vector<std::string> const files = outputs(prefix);
        args.insert(args.end(), files.begin(), files.end());
        ChildOptions options;
        options.args = std::move(args);
        return run_child(dir_, options);
    };
    ChildResult const kept = run("6", "kept");
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    EXPECT_TRUE(kept.err.starts_with("filled 0 masked nodes in gaps up to 6 nodes wide\n")) << kept.err;
    std::vector<std::string> plain{data_file("masked_obstacle.npz")};
    for (std::string const& a : outputs("plain")) plain.push_back(a);
    ASSERT_EQ(place(plain).exit_code, 0);
    expect_same_files("kept", "plain");

    ChildResult const filled = run("7", "filled");
    ASSERT_EQ(filled.exit_code, 0) << filled.err;
    EXPECT_TRUE(filled.err.starts_with("filled 37 masked nodes in gaps up to 7 nodes wide\n")) << filled.err;
    std::vector<double> const points = vtk_coordinates(read_file(dir_.file("filled.vtk")));
    std::size_t inside = 0;
    for (std::size_t k = 0; k < points.size(); k += 3) inside += std::hypot(points[k], points[k + 1]) < 0.8;
    EXPECT_GT(inside, 20u);
}

struct ReadingUsage {
    char const* name;
    std::vector<std::string> args;
    char const* message;
};

class DataFieldUsage : public DataFieldCli, public ::testing::WithParamInterface<ReadingUsage> {};

TEST_P(DataFieldUsage, ExitsWithTwoAndNamesTheProblem) {
    std::vector<std::string> args{data_file("common_field.npz")};
    for (std::string const& a : GetParam().args) args.push_back(a);
    ChildResult const run = place(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, std::string("corvane-place: ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataFieldUsage,
    ::testing::Values(
        ReadingUsage{
            "unknown_format", {"--format", "xls"}, "--format must be one of vec npy npz vtk vti nc csv, got 'xls'"},
        ReadingUsage{"coordinates", {"--coordinates", "pixels"}, "--coordinates must be domain or data, got 'pixels'"},
        ReadingUsage{"index_without_equals",
                     {"--index", "time"},
                     "--index must be DIMENSION=INDEX with a whole INDEX of 0 or more, got 'time'"},
        ReadingUsage{"index_negative",
                     {"--index=time=-1"},
                     "--index must be DIMENSION=INDEX with a whole INDEX of 0 or more, got 'time=-1'"},
        ReadingUsage{"index_twice", {"--index", "time=1", "--index", "time=2"}, "--index gives 'time' more than once"},
        ReadingUsage{"u_twice", {"--u", "a", "--u", "b"}, "--u is given more than once"},
        ReadingUsage{"array_without_name", {"--array"}, "--array needs an array name"},
        ReadingUsage{"fill_gaps_fraction",
                     {"--fill-gaps", "1.5"},
                     "--fill-gaps must be a whole number of nodes between 0 and 100, got '1.5'"},
        ReadingUsage{"fill_gaps_negative",
                     {"--fill-gaps", "-1"},
                     "--fill-gaps must be a whole number of nodes between 0 and 100, got '-1'"},
        ReadingUsage{"fill_gaps_too_wide",
                     {"--fill-gaps", "101"},
                     "--fill-gaps must be a whole number of nodes between 0 and 100, got '101'"},
        ReadingUsage{"fill_gaps_text",
                     {"--fill-gaps", "wide"},
                     "--fill-gaps must be a whole number of nodes between 0 and 100, got 'wide'"}),
    [](auto const& info) { return std::string(info.param.name); });

// A reading option the field's format does not read would be ignored without
// a word: it is a usage error naming the option, the field and its format.
struct OptionForAnotherFormat {
    char const* name;
    std::string field;  // a data file; "-" reads it from `input`; "@" names a .vec copied to the test's folder
    std::vector<std::string> args;
    std::string input;
    std::string message;  // after "corvane-place: ", "@" for the field as named
};

class OptionNotRead : public DataFieldCli, public ::testing::WithParamInterface<OptionForAnotherFormat> {};

TEST_P(OptionNotRead, IsAUsageErrorNamingTheOptionAndTheFormat) {
    OptionForAnotherFormat const& c = GetParam();
    std::string field = c.field == "-" ? c.field : data_file(c.field);
    if (c.field.starts_with('@')) {
        field = dir_.file(c.field.substr(1));
        std::filesystem::copy_file(data_file("common_field.vec"), field);
    }
    std::vector<std::string> args{field, "--stl", dir_.file("x.stl")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildResult const run = place(args, c.input.empty() ? "/dev/null" : data_file(c.input));
    std::string message = c.message;
    if (std::size_t const at = message.find('@'); at != std::string::npos) message.replace(at, 1, "'" + field + "'");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "corvane-place: " + message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x.stl")));
}

std::string const for_u_and_v = " (it is for npz nc csv)";

INSTANTIATE_TEST_SUITE_P(
    Table, OptionNotRead,
    ::testing::Values(
        OptionForAnotherFormat{"index_on_npz",
                               "common_field.npz",
                               {"--index", "time=0"},
                               "",
                               "--index does not apply to @, read as NumPy .npz (it is for nc)"},
        OptionForAnotherFormat{"array_on_npz",
                               "common_field.npz",
                               {"--array=wind"},
                               "",
                               "--array does not apply to @, read as NumPy .npz (it is for vtk vti)"},
        OptionForAnotherFormat{"u_on_vec",
                               "common_field.vec",
                               {"--u", "east"},
                               "",
                               "--u does not apply to @, read as vector field .vec" + for_u_and_v},
        OptionForAnotherFormat{"index_on_vec",
                               "common_field.vec",
                               {"--index", "time=1"},
                               "",
                               "--index does not apply to @, read as vector field .vec (it is for nc)"},
        OptionForAnotherFormat{"v_on_npy",
                               "common_field.npy",
                               {"--v", "north"},
                               "",
                               "--v does not apply to @, read as NumPy .npy" + for_u_and_v},
        OptionForAnotherFormat{"u_on_vti",
                               "common_field.vti",
                               {"--u", "east"},
                               "",
                               "--u does not apply to @, read as VTK XML image data" + for_u_and_v},
        OptionForAnotherFormat{"index_on_legacy_vtk",
                               "common_field.vtk",
                               {"--index", "time=0"},
                               "",
                               "--index does not apply to @, read as legacy VTK (it is for nc)"},
        OptionForAnotherFormat{"array_on_netcdf",
                               "common_field.nc",
                               {"--array", "wind"},
                               "",
                               "--array does not apply to @, read as NetCDF (it is for vtk vti)"},
        OptionForAnotherFormat{"array_on_columns",
                               "common_field.csv",
                               {"--array", "wind"},
                               "",
                               "--array does not apply to @, read as column text (it is for vtk vti)"},
        OptionForAnotherFormat{"named_format_over_the_extension",
                               "common_field.npz",
                               {"--format", "vec", "--array", "wind"},
                               "",
                               "--array does not apply to @, read as vector field .vec (it is for vtk vti)"},
        OptionForAnotherFormat{"standard_input_read_as_vec",
                               "-",
                               {"--u", "east"},
                               "common_field.vec",
                               "--u does not apply to standard input, read as vector field .vec" + for_u_and_v},
        // Known as a .vec only once it is read.
        OptionForAnotherFormat{"a_txt_holding_a_vec",
                               "@field.txt",
                               {"--u", "east"},
                               "",
                               "--u does not apply to @, read as vector field .vec" + for_u_and_v}),
    [](auto const& info) { return std::string(info.param.name); });

// Standard input has no extension, and is read as .vec without --format:
// other data is not quoted as a bad .vec header.
TEST_F(DataFieldCli, StandardInputOfAnotherFormatNeedsItsName) {
    for (char const* other : {"common_field.npz", "common_field.nc", "common_field.csv"}) {
        ChildResult const run = place({"-", "--stl", dir_.file("x.stl")}, data_file(other));
        EXPECT_EQ(run.exit_code, 1) << other;
        EXPECT_EQ(run.err,
                  "corvane-place: standard input is not a .vec field: name its format with --format NAME (vec npy "
                  "npz vtk vti nc csv)\n")
            << other;
    }
    // A damaged .vec still gets the .vec reader's own message.
    write_file(dir_.file("short.vec"), "3 x\n");
    EXPECT_EQ(place({"-"}, dir_.file("short.vec")).err,
              "corvane-place: standard input: the number of rows 'x' is not a whole number\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x.stl")));
}

TEST_F(DataFieldCli, AnUnreadableDataFieldIsAnInputFailure) {
    ChildResult const run = place({data_file("bad_missing_v.npz"), "--stl", dir_.file("x.stl")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "corvane-place: " + data_file("bad_missing_v.npz") +
                           ": there is no array 'v' (--v NAME names another); the arrays present: 'u', 'w'\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x.stl")));
}

}  // namespace
}  // namespace corvane::testing
