// corvane-place's figures of a CF ocean basin (lon/lat, land as fill
// values, a temperature beside the velocity): axes in the file's units with
// its coordinates' names, the land in its colour, the colour bar labelled
// from the variable, and refusals of quantities the file does not have.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "render/rendered_picture.h"
#include "support/data_files.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::read_file;

class BasinFigures : public ::testing::Test {
protected:
    ChildResult place(std::vector<std::string> args) {
        args.insert(args.begin(), {basin_, "--quiet", "--separating-distance", "0.2"});
        testing::ChildOptions options;
        options.binary = CORVANE_PLACE_BINARY;
        options.args = std::move(args);
        return testing::run_child(dir_, options);
    }

    // The words of a text, one per line as pdftotext and the SVG's <text>
    // elements give them.
    std::string pdf_text(std::string const& pdf) {
        std::string const out = dir_.file("pdf.txt");
        EXPECT_EQ(std::system(("pdftotext '" + pdf + "' '" + out + "'").c_str()), 0);
        return read_file(out);
    }

    testing::TempDir dir_;
    std::string basin_ = testing::data_file("figure_basin.nc");
};

// Every label is text, not outlines: the SVG's <text> elements and the
// PDF's text hold the same words.
TEST_F(BasinFigures, AxesAndColourBarAreLabelledFromTheFileAsText) {
    std::string const svg = dir_.file("b.svg"), pdf = dir_.file("b.pdf");
    ChildResult const result =
        place({"-o", svg, "-o", pdf, "--axes", "--title", "Basin & shelf", "--color-by", "temp", "--colorbar"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    ASSERT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
    std::string const svg_text = read_file(svg), pdf_words = pdf_text(pdf);
    for (std::string const word : {"longitude (degrees_east)", "latitude (degrees_north)",
                                   "sea surface temperature (degC)", "10.0", "14.0", "42.0", "45.0", "12.5", "16.0"}) {
        EXPECT_NE(svg_text.find(">" + word + "</text>"), std::string::npos) << word;
        EXPECT_NE(pdf_words.find(word), std::string::npos) << word;
    }
    EXPECT_NE(svg_text.find(">Basin &amp; shelf</text>"), std::string::npos);
    EXPECT_NE(pdf_words.find("Basin & shelf"), std::string::npos);
}

TEST_F(BasinFigures, OptionsReplaceTheFilesLabelsAndAnEmptyOneLeavesItOut) {
    std::string const svg = dir_.file("b.svg");
    ChildResult const result = place({"-o", svg, "--axes", "--xlabel", "lon E", "--ylabel", "", "--color-by",
                                      "magnitude", "--colorbar", "--colorbar-label", "speed"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string const text = read_file(svg);
    EXPECT_NE(text.find(">lon E</text>"), std::string::npos);
    EXPECT_NE(text.find(">speed</text>"), std::string::npos);
    EXPECT_EQ(text.find("latitude"), std::string::npos);
    EXPECT_EQ(text.find("longitude"), std::string::npos);
}

TEST_F(BasinFigures, AxesInDomainUnitsTakeNoLabelOfTheFiles) {
    std::string const svg = dir_.file("b.svg");
    ASSERT_EQ(place({"-o", svg, "--axes", "--coordinates", "domain"}).exit_code, 0);
    std::string const text = read_file(svg);
    EXPECT_EQ(text.find("longitude"), std::string::npos);
    EXPECT_NE(text.find(">500</text>"), std::string::npos) << "ticks in domain units";
}

TEST_F(BasinFigures, MagnitudesColourBarTakesTheUnitsOfU) {
    std::string const svg = dir_.file("b.svg");
    ASSERT_EQ(place({"-o", svg, "--color-by", "magnitude", "--colorbar"}).exit_code, 0);
    EXPECT_NE(read_file(svg).find(">magnitude (m s-1)</text>"), std::string::npos);
}

// The frame as the PNG shows it: the columns and rows that are dark over
// most of the picture's height or width.
struct Frame {
    int left = -1, right = -1, bottom = -1, top = -1;
};

bool dark(render::Colour c) { return c.r < 100 && c.g < 100 && c.b < 100; }

Frame frame_of(testing::Picture const& picture) {
    Frame frame;
    for (int x = 0; x < picture.width; ++x) {
        int count = 0;
        for (int y = 0; y < picture.height; ++y) count += dark(picture.at(x, y));
        if (count < picture.height / 2) continue;
        if (frame.left < 0) frame.left = x;
        frame.right = x;
    }
    for (int y = 0; y < picture.height; ++y) {
        int count = 0;
        for (int x = 0; x < picture.width; ++x) count += dark(picture.at(x, y));
        if (count < picture.width / 2) continue;
        if (frame.top < 0) frame.top = y;
        frame.bottom = y;
    }
    return frame;
}

// The land (lon 11.25 .. 12.25, lat 43.25 .. 44.25: half a cell round its
// four nodes) in the mask colour at its place in the frame (lon 10 .. 14,
// lat 42 .. 45); ticks below the frame at every half degree.
TEST_F(BasinFigures, PngShowsTheLandInItsColourInsideTheFrameWithItsTicks) {
    std::string const png = dir_.file("b.png");
    ChildResult const result = place({"-o", png, "--axes", "--width", "1200", "--mask-color", "#ff8000"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    testing::Picture const picture = testing::read_png(png);
    ASSERT_EQ(picture.error, "");
    Frame const frame = frame_of(picture);
    ASSERT_GT(frame.right - frame.left, 600);
    ASSERT_GT(frame.bottom - frame.top, 400);
    double const per_degree_x = (frame.right - frame.left) / 4.0, per_degree_y = (frame.bottom - frame.top) / 3.0;

    double sum_x = 0, sum_y = 0, count = 0;
    int low_x = picture.width, high_x = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) == render::Colour{255, 128, 0, 255}) {
                sum_x += x;
                sum_y += y;
                ++count;
                low_x = std::min(low_x, x);
                high_x = std::max(high_x, x);
            }
    ASSERT_GT(count, 0) << "no land";
    EXPECT_NEAR((sum_x / count - frame.left) / per_degree_x, 1.75, 0.02) << "centre's longitude less 10";
    EXPECT_NEAR((frame.bottom - sum_y / count) / per_degree_y, 1.75, 0.02) << "centre's latitude less 42";
    EXPECT_NEAR((high_x - low_x + 1) / per_degree_x, 1.0, 0.02) << "one degree wide: two cells of half a degree";
    EXPECT_NEAR(count / (per_degree_x * per_degree_y), 1.0, 0.03) << "one square degree";

    // Ticks 3.5 points long under the frame's bottom edge, 9 of them.
    int const below = frame.bottom + 4;
    std::vector<int> ticks;
    for (int x = frame.left - 3; x <= frame.right + 3; ++x)
        if (dark(picture.at(x, below)) && !dark(picture.at(x - 1, below))) ticks.push_back(x);
    ASSERT_EQ(ticks.size(), 9u);
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_NEAR((ticks[k] - frame.left) / per_degree_x, 0.5 * static_cast<double>(k), 0.02) << "tick " << k;
}

TEST_F(BasinFigures, TheLandIsLightGreyByDefaultAndNoneLeavesItOut) {
    auto land_pixels = [&](std::vector<std::string> args) {
        std::string const png = dir_.file("l.png");
        args.insert(args.end(), {"-o", png, "--width", "300"});
        EXPECT_EQ(place(args).exit_code, 0);
        testing::Picture const picture = testing::read_png(png);
        int count = 0;
        for (render::Colour const c : picture.pixels) count += c == render::light_grey;
        return count;
    };
    int const grey = land_pixels({});
    EXPECT_GT(grey, 1000);
    // Antialiased edges of black lines pass through this grey now and then.
    EXPECT_LT(land_pixels({"--mask-color", "none"}), grey / 50);
    // The plain SVG stays the file it always was: lines only.
    std::string const svg = dir_.file("plain.svg");
    ASSERT_EQ(place({"-o", svg}).exit_code, 0);
    EXPECT_EQ(read_file(svg).find("<path"), std::string::npos);
    std::string const styled = dir_.file("styled.svg");
    ASSERT_EQ(place({"-o", styled, "--width", "300"}).exit_code, 0);
    EXPECT_NE(read_file(styled).find("fill=\"#d3d3d3\""), std::string::npos);
}

// A quantity the file does not have, or has on another grid, is a usage
// error naming the option, the quantity and the file; nothing is written.
struct QuantityRefusal {
    char const* name;
    std::vector<std::string> args;  // the quantity's option and its name last
    std::string after_path;         // the message after "OPTION NAME: PATH"
};

class BasinQuantityRefusal : public BasinFigures, public ::testing::WithParamInterface<QuantityRefusal> {};

TEST_P(BasinQuantityRefusal, ExitsWithTwoNamingTheOptionAndTheFile) {
    QuantityRefusal const& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir_.file("x.png")});
    ChildResult const result = place(args);
    EXPECT_EQ(result.exit_code, 2);
    std::string const option = c.args[c.args.size() - 2] + " " + c.args.back();
    EXPECT_EQ(result.err, "corvane-place: " + option + ": " + basin_ + c.after_path + "\n");
    EXPECT_EQ(fs::directory_iterator(dir_.path()), fs::directory_iterator()) << "nothing may be written";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BasinQuantityRefusal,
    ::testing::Values(
        QuantityRefusal{"colour_by_a_missing_variable",
                        {"--color-by", "salt"},
                        ": no variable named \"salt\"; variables present: lon, lat, uo, vo, temp, band_value"},
        QuantityRefusal{"width_by_a_variable_on_another_grid",
                        {"--color-by", "temp", "--line-width-by", "band_value"},
                        ": 'band_value' lies on a grid of 3 x 9 nodes at other coordinates, the field on one of 7 x 9"},
        QuantityRefusal{"colour_by_a_text_variable_of_one_dimension",
                        {"--color-by", "lon"},
                        ": variable lon has 1 dimension; a grid needs 2 or more"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
