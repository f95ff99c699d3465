// Every backend draws the same figure: each scene is rendered as PNG, as PDF
// (rasterised by pdftoppm) and as SVG (checked by xmllint, rasterised by
// rsvg-convert), and the same pixels are checked in all three.

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rendered_picture.h"

namespace corvane {
namespace {

using render::Colour;
using render::FigureFormat;

// What a pixel must show; `transparent` expectations read as white paper in
// a PDF, which has no transparency.
struct Probe {
    Point2 at;
    Colour expected;
    char const* what;
};

struct Scene {
    std::vector<std::vector<Point2>> streamlines;
    std::unique_ptr<RegularGridField> field;
    render::FigureInput input;
    render::FigureStyle style;
    std::vector<Probe> probes;
    std::vector<double> colour_values, width_values;  // on the field's nodes; empty: the magnitude
};

constexpr Colour red{255, 0, 0, 255};
constexpr Colour blue{0, 0, 255, 255};
constexpr Colour transparent{0, 0, 0, 0};
// viridis entries 0, 128, 200 and 255 as matplotlib publishes them, times 255.
constexpr Colour viridis_0{68, 1, 84, 255};
constexpr Colour viridis_128{33, 145, 140, 255};
constexpr Colour viridis_200{112, 207, 87, 255};
constexpr Colour viridis_255{253, 231, 37, 255};

// A horizontal line at height y from x0 to x1, one point every 8 units; the
// flow runs from the last point to the first.
std::vector<Point2> horizontal(double y, double x0, double x1) {
    std::vector<Point2> points;
    double const step = x1 > x0 ? 8.0 : -8.0;
    for (double x = x0; step > 0 ? x <= x1 : x >= x1; x += step) points.emplace_back(x, y);
    return points;
}

// 3 x 3 nodes over 512 x 512 whose lengths grow from 1 on the left to 3 on the
// right: the magnitude is 1 + 2 x / 512 everywhere.
std::unique_ptr<RegularGridField> growing_field(bool mask_top_right) {
    std::vector<Vector2> samples;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) samples.emplace_back(1.0 + i, 0.0);
    // A NaN node masks the one cell it is a corner of: the top right quarter.
    if (mask_top_right) samples[8] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
    return std::make_unique<RegularGridField>(std::move(samples), 3, 3);
}

Scene base_scene() {
    Scene scene;
    scene.input.geometry.domain = {{0.0, 0.0}, {512.0, 512.0}};
    scene.style.width = 600;
    return scene;
}

Scene colour_at_known_points() {
    Scene scene = base_scene();
    scene.streamlines = {horizontal(128.0, 32.0, 480.0), horizontal(384.0, 480.0, 32.0)};
    scene.style.colour = red;
    scene.style.background = blue;
    scene.style.line_width = 8.0;
    scene.probes = {{{256.0, 128.0}, red, "on the lower line"},
                    {{100.0, 384.0}, red, "on the upper line"},
                    {{256.0, 256.0}, blue, "between the lines"},
                    {{-5.0, 256.0}, blue, "in the margin"},
                    {{500.0, 500.0}, blue, "in a corner"}};
    return scene;
}

Scene transparent_background() {
    Scene scene = colour_at_known_points();
    scene.style.background = render::no_colour;
    scene.probes = {{{256.0, 128.0}, red, "on the line"},
                    {{256.0, 256.0}, transparent, "between the lines"},
                    {{-5.0, 256.0}, transparent, "in the margin"}};
    return scene;
}

// One arrow in the middle of each line (the spacing is longer than the
// lines), 24 long and 9.6 to each side: from the separating distance 60.
// Close to its base an arrow is nearly its full width, close to its tip only
// a sliver: a point 3 units from either end and 6 to the side shows which way
// it points.
Scene arrows_point_along_the_flow() {
    Scene scene = base_scene();
    scene.style.width = 1000;
    scene.streamlines = {horizontal(128.0, 480.0, 32.0),   // flows towards +x
                         horizontal(384.0, 32.0, 480.0)};  // flows towards -x
    scene.input.separating_distance = 60.0;
    scene.style.line_width = 1.0;
    scene.style.arrows = true;
    scene.style.arrow_spacing = 1000.0;
    render::Colour const white = render::white, black = render::black;
    scene.probes = {{{247.0, 134.0}, black, "+x: beside the base"},
                    {{265.0, 134.0}, white, "+x: beside the tip"},
                    {{247.0, 122.0}, black, "+x: other side of the base"},
                    {{265.0, 390.0}, black, "-x: beside the base"},
                    {{247.0, 390.0}, white, "-x: beside the tip"}};
    return scene;
}

// The range 1.5 .. 2.5 puts the line's left end below it and its right end
// above it: the two ends of the map.
Scene colormap_ends() {
    Scene scene = base_scene();
    scene.field = growing_field(false);
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.line_width = 8.0;
    scene.style.colour_by_magnitude = true;
    scene.style.range = {{1.5, 2.5}};
    scene.probes = {{{40.0, 256.0}, viridis_0, "left end, below the range"},
                    {{252.0, 256.0}, viridis_128, "magnitude 2, the middle"},
                    {{472.0, 256.0}, viridis_255, "right end, above the range"}};
    return scene;
}

// The default range is the unmasked nodes' 1 .. 3, so t = x / 512.
Scene magnitude_background() {
    Scene scene = base_scene();
    // At (300, 300) in the top right cell, its corners 2, 3, 2 and masked:
    // the three unmasked corners' bilinear weights, scaled to add up to 1.
    double const f = 44.0 / 256.0;
    double const w00 = (1 - f) * (1 - f), w10 = f * (1 - f), w01 = (1 - f) * f;
    double const speed = (2.0 * w00 + 3.0 * w10 + 2.0 * w01) / (w00 + w10 + w01);
    Colour const beyond_the_land = render::colormap_colour(render::Colormap::viridis, (speed - 1.0) / 2.0);
    scene.field = growing_field(true);
    scene.style.magnitude_background = true;
    scene.probes = {{{256.0, 100.0}, viridis_128, "x = 256: t = 0.5"},
                    {{400.0, 100.0}, viridis_200, "x = 400: t = 0.78"},
                    {{400.0, 400.0}, render::light_grey, "the masked node's half cell: land"},
                    {{300.0, 300.0}, beyond_the_land, "a cell with a masked corner, beyond the land"},
                    {{-5.0, 100.0}, render::white, "margin"}};
    return scene;
}

// A line coloured by magnitude that ends at the land's edge, x = 384 on the
// land square [384, 512]^2: its round end reaches into the land in the
// line's own colour, the magnitude's beside the land (from the cell's three
// unmasked corners, as above). Below it 250 lines of 56 runs each (a new
// colour every 8 units), so that a PDF paints them all with the magnitude's
// raster, as it does a dense placement's.
Scene magnitude_line_ends_at_the_land() {
    Scene scene = base_scene();
    scene.field = growing_field(true);
    scene.streamlines = {horizontal(450.0, 384.0, 32.0)};
    for (int k = 0; k < 250; ++k) scene.streamlines.push_back(horizontal(5.0 + 1.5 * k, 480.0, 32.0));
    scene.style.line_width = 8.0;
    scene.style.colour_by_magnitude = true;
    double const fx = 124.0 / 256.0, fy = 194.0 / 256.0;  // (380, 450) in the top right cell
    double const w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy;
    double const speed = (2.0 * w00 + 3.0 * w10 + 2.0 * w01) / (w00 + w10 + w01);
    scene.probes = {{{385.5, 450.0},
                     render::colormap_colour(render::Colormap::viridis, (speed - 1.0) / 2.0),
                     "the line's end, over the land"},
                    {{420.0, 450.0}, render::light_grey, "the land"},
                    {{256.0, 200.0}, viridis_128, "the lines below, magnitude 2"}};
    return scene;
}

// 5 x 5 nodes 128 apart, nodes (2, 2) and (4, 4) masked: the land is the
// square of half a cell round each, [192, 320] squared in the middle and
// [448, 512] squared at the corner, clipped to the domain; the cells round
// them are water up to the squares' edges.
Scene land_is_half_a_cell_round_each_masked_node() {
    Scene scene = base_scene();
    std::vector<Vector2> samples(25, Vector2{1.0, 0.0});
    double const nan = std::numeric_limits<double>::quiet_NaN();
    samples[2 * 5 + 2] = {nan, nan};
    samples[4 * 5 + 4] = {nan, 0.0};
    scene.field = std::make_unique<RegularGridField>(std::move(samples), 5, 5);
    scene.style.mask_colour = {200, 100, 0, 255};
    Colour const land{200, 100, 0, 255};
    scene.probes = {{{256.0, 256.0}, land, "the masked node"},
                    {{196.0, 316.0}, land, "inside its square's corner"},
                    {{186.0, 256.0}, render::white, "left of its square"},
                    {{256.0, 326.0}, render::white, "above its square"},
                    {{506.0, 506.0}, land, "the corner node's quarter square"},
                    {{442.0, 506.0}, render::white, "left of the corner's square"}};
    return scene;
}

Scene mask_colour_none_leaves_the_land_out() {
    Scene scene = land_is_half_a_cell_round_each_masked_node();
    scene.style.mask_colour = render::no_colour;
    scene.probes = {{{256.0, 256.0}, render::white, "the masked node"}};
    return scene;
}

// A quantity of the caller's in place of the magnitude: 0 on the left
// column, 10 in the middle, 20 on the right (q = 20 x / 512), over a range
// of 2 .. 18.
Scene colour_by_a_quantity() {
    Scene scene = base_scene();
    scene.field = growing_field(false);
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.line_width = 8.0;
    scene.style.colour_by_magnitude = true;
    scene.style.range = {{2.0, 18.0}};
    scene.colour_values = {0, 10, 20, 0, 10, 20, 0, 10, 20};
    scene.probes = {{{40.0, 256.0}, viridis_0, "left end: q = 1.6, below the range"},
                    {{252.0, 256.0}, viridis_128, "the middle: q = 9.8"},
                    {{472.0, 256.0}, viridis_255, "right end: q = 18.4, above the range"}};
    return scene;
}

// Widths from 0.5 on the left to 20 on the right, following the magnitude
// (1 .. 3 from left to right): 6 units beside the line is outside it near
// the left end and inside it near the right end.
Scene widths_follow_a_quantity() {
    Scene scene = base_scene();
    scene.field = growing_field(false);
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.width_by_quantity = true;
    scene.style.width_range = {0.5, 20.0};
    scene.probes = {{{48.0, 262.0}, render::white, "thin near the left end"},
                    {{464.0, 262.0}, render::black, "thick near the right end"},
                    {{464.0, 250.0}, render::black, "thick on both sides"}};
    return scene;
}

Scene colour_bar_ends() {
    Scene scene = base_scene();
    scene.field = growing_field(false);
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.colour_by_magnitude = true;
    scene.style.colorbar = true;
    scene.style.colormap = render::Colormap::gray;
    // The bar starts 10 units after the margin, right of x = 522, and is 14 wide.
    scene.probes = {{{539.0, 3.0}, {3, 3, 3, 255}, "bottom of the bar"},
                    {{539.0, 509.0}, {252, 252, 252, 255}, "top of the bar"},
                    {{539.0, 256.0}, {128, 128, 128, 255}, "middle of the bar"}};
    return scene;
}

// Lengths 1 - 2 ulp on the left column, 1 + 2 ulp on the right (1 +- 4.4e-16,
// the rounding of unit vectors): one value, so the line and the whole bar
// take the map's low end.
Scene constant_magnitude_is_one_colour() {
    Scene scene = base_scene();
    double const below = std::nextafter(std::nextafter(1.0, 0.0), 0.0);
    double const above = std::nextafter(std::nextafter(1.0, 2.0), 2.0);
    std::vector<Vector2> samples;
    for (int j = 0; j < 3; ++j)
        for (double const length : {below, 1.0, above}) samples.emplace_back(length, 0.0);
    scene.field = std::make_unique<RegularGridField>(std::move(samples), 3, 3);
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.line_width = 8.0;
    scene.style.colour_by_magnitude = true;
    scene.style.colorbar = true;
    scene.probes = {{{40.0, 256.0}, viridis_0, "left end"},
                    {{472.0, 256.0}, viridis_0, "right end"},
                    {{539.0, 3.0}, viridis_0, "bottom of the bar"},
                    {{539.0, 509.0}, viridis_0, "top of the bar"}};
    return scene;
}

// Axes over a domain in data units, x in [-3.7, 12.2], y in [100, 115.9]:
// the frame on the domain's edges, ticks 5 figure units long (3.5 points at
// 512 / 357.12 units per point) at round data values, nothing between them.
// A probe 3 figure units outside the frame is on a tick, clear of the frame.
Scene axes_frame_and_ticks_in_data_units() {
    Scene scene = base_scene();
    scene.input.geometry.domain = {{-3.7, 100.0}, {12.2, 115.9}};
    scene.style.width = 2000;
    scene.style.axes.shown = true;
    double const out = 3.0 * 15.9 / 512.0;
    render::Colour const white = render::white, black = render::black;
    scene.probes = {{{4.0, 100.0}, black, "bottom edge"},
                    {{4.0, 115.9}, black, "top edge"},
                    {{-3.7, 108.0}, black, "left edge"},
                    {{12.2, 108.0}, black, "right edge"},
                    {{4.0, 108.0}, white, "inside"},
                    {{0.0, 100.0 - out}, black, "tick at x = 0"},
                    {{10.0, 100.0 - out}, black, "tick at x = 10"},
                    {{1.0, 100.0 - out}, white, "between x ticks"},
                    {{-3.7 - out, 104.0}, black, "tick at y = 104"},
                    {{-3.7 - out, 114.0}, black, "tick at y = 114"},
                    {{-3.7 - out, 105.0}, white, "between y ticks"},
                    {{4.0, 115.9 + out}, white, "no ticks above"}};
    return scene;
}

// The colour bar keeps its place beside the domain when axes and all their
// texts are on.
Scene colour_bar_beside_axes() {
    Scene scene = colour_bar_ends();
    scene.style.axes = {true, "x", "y", "Title"};
    return scene;
}

struct SceneCase {
    char const* name;
    Scene (*make)();
};

// One line of 57 points (q = 14, climbing 1.8 / 14 per point): the width
// reaches 1.9 by the fifteenth point and holds to the 42nd, times 16 for the
// line width 8: 30.4 wide in the middle, 1.6 at the ends. 10 units beside the
// line is inside it in the middle and outside it near either end.
Scene taper_is_widest_in_the_middle() {
    Scene scene = base_scene();
    scene.streamlines = {horizontal(256.0, 480.0, 32.0)};
    scene.style.taper = true;
    scene.style.line_width = 8.0;
    scene.probes = {{{256.0, 266.0}, render::black, "middle, above the axis"},
                    {{256.0, 246.0}, render::black, "middle, below the axis"},
                    {{40.0, 266.0}, render::white, "near one end"},
                    {{472.0, 246.0}, render::white, "near the other end"}};
    return scene;
}

SceneCase const scenes[] = {{"colour_at_known_points", colour_at_known_points},
                            {"transparent_background", transparent_background},
                            {"arrows_point_along_the_flow", arrows_point_along_the_flow},
                            {"colormap_ends", colormap_ends},
                            {"magnitude_background", magnitude_background},
                            {"magnitude_line_ends_at_the_land", magnitude_line_ends_at_the_land},
                            {"colour_bar_ends", colour_bar_ends},
                            {"constant_magnitude_is_one_colour", constant_magnitude_is_one_colour},
                            {"taper_is_widest_in_the_middle", taper_is_widest_in_the_middle},
                            {"axes_frame_and_ticks_in_data_units", axes_frame_and_ticks_in_data_units},
                            {"colour_bar_beside_axes", colour_bar_beside_axes},
                            {"land_is_half_a_cell_round_each_masked_node", land_is_half_a_cell_round_each_masked_node},
                            {"mask_colour_none_leaves_the_land_out", mask_colour_none_leaves_the_land_out},
                            {"colour_by_a_quantity", colour_by_a_quantity},
                            {"widths_follow_a_quantity", widths_follow_a_quantity}};

char const* name_of(FigureFormat format) {
    return format == FigureFormat::png   ? "png"
           : format == FigureFormat::pdf ? "pdf"
           : format == FigureFormat::eps ? "eps"
                                         : "svg";
}

class FigurePixels : public ::testing::TestWithParam<std::tuple<SceneCase, FigureFormat>> {};

TEST_P(FigurePixels, ShowTheExpectedColours) {
    auto const& [scene_case, format] = GetParam();
    Scene scene = scene_case.make();
    scene.input.geometry.streamlines = scene.streamlines;
    scene.input.field = scene.field.get();
    if (!scene.colour_values.empty()) scene.input.colour_values = &scene.colour_values;
    if (!scene.width_values.empty()) scene.input.width_values = &scene.width_values;
    render::FigureResult const built = render::make_figure(scene.input, scene.style);
    ASSERT_TRUE(built) << built.error;
    testing::TempDir dir;
    testing::Picture const picture = testing::rendered(format, *built.figure, dir);
    ASSERT_EQ(picture.error, "");
    ASSERT_EQ(picture.width, built.figure->pixel_width());
    ASSERT_EQ(picture.height, built.figure->pixel_height());
    for (Probe const& probe : scene.probes) {
        auto const [x, y] = testing::pixel_of(*built.figure, probe.at);
        Colour const got = picture.at(x, y);
        Colour expected = probe.expected;
        if (expected.is_none() && (format == FigureFormat::pdf || format == FigureFormat::eps))
            expected = render::white;
        std::string const where = std::string(probe.what) + " at pixel " + std::to_string(x) + "," + std::to_string(y);
        if (expected.is_none()) {
            EXPECT_EQ(got.a, 0) << where;
            continue;
        }
        // Antialiasing and the renderers' resampling move colours a little.
        int const tolerance = 10;
        EXPECT_NEAR(got.r, expected.r, tolerance) << where;
        EXPECT_NEAR(got.g, expected.g, tolerance) << where;
        EXPECT_NEAR(got.b, expected.b, tolerance) << where;
        EXPECT_NEAR(got.a, expected.a, tolerance) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FigurePixels,
                         ::testing::Combine(::testing::ValuesIn(scenes),
                                            ::testing::Values(FigureFormat::png, FigureFormat::pdf, FigureFormat::svg,
                                                              FigureFormat::eps)),
                         [](auto const& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + name_of(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace corvane
