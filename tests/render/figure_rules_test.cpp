// The rules under the pictures: colours, colormaps, the magnitude, the
// arrows, the layout, and saving.

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/figure.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using render::Colour;

// One row of the parser table. When valid is false the parse must give nothing, so expected is
// left as {} and is not compared.
struct ColourCase {
    char const* text;
    bool valid;
    Colour expected;
};

class ParseColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ParseColour, ReadsCssNamesAndHex) {
    ColourCase const& c = GetParam();
    std::optional<Colour> const parsed = render::parse_colour(c.text);
    // Stops the case when success and validity disagree, so a wrongly accepted text such as "redd"
    // is reported here and not compared with its filler colour.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (parsed) {
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

// Names match in any mix of case, as "SteelBlue" shows, and so do hex digits. Three digits are
// doubled, "#abc" giving aa, bb, cc, while the five of "#12345" fit neither form. "none" is a
// successful parse to alpha 0, unlike the empty text, which fails.
INSTANTIATE_TEST_SUITE_P(Table, ParseColour,
                         ::testing::Values(ColourCase{"red", true, {255, 0, 0, 255}},
                                           ColourCase{"SteelBlue", true, {0x46, 0x82, 0xb4, 255}},
                                           ColourCase{"aliceblue", true, {0xf0, 0xf8, 0xff, 255}},
                                           ColourCase{"yellowgreen", true, {0x9a, 0xcd, 0x32, 255}},
                                           ColourCase{"#1a2B3c", true, {0x1a, 0x2b, 0x3c, 255}},
                                           ColourCase{"#abc", true, {0xaa, 0xbb, 0xcc, 255}},
                                           ColourCase{"none", true, {0, 0, 0, 0}}, ColourCase{"redd", false, {}},
                                           ColourCase{"#12345", false, {}}, ColourCase{"#ggg000", false, {}},
                                           ColourCase{"", false, {}}));

// Entries are rounded, not truncated: magma's first blue, 0.013866 * 255 = 3.54, is expected as 4.
struct ColormapEnds {
    render::Colormap map;
    Colour low, high;  // the published first and last entries, times 255, rounded
};

TEST(Colormap, EndsAreThePublishedTablesEnds) {
    // viridis (0.267004, 0.004874, 0.329415) .. (0.993248, 0.906157, 0.143936);
    // magma (0.001462, 0.000466, 0.013866) .. (0.987053, 0.991438, 0.749504);
    // cividis (0, 0.135112, 0.304751) .. (0.995737, 0.909344, 0.217772).
    for (ColormapEnds const& c : {ColormapEnds{render::Colormap::viridis, {68, 1, 84, 255}, {253, 231, 37, 255}},
                                  ColormapEnds{render::Colormap::magma, {0, 0, 4, 255}, {252, 253, 191, 255}},
                                  ColormapEnds{render::Colormap::cividis, {0, 34, 78, 255}, {254, 232, 56, 255}},
                                  ColormapEnds{render::Colormap::gray, {0, 0, 0, 255}, {255, 255, 255, 255}}}) {
        // The name labels failures and is also fed back to colormap_named below, so the two
        // functions must stay inverse to each other for these maps.
        std::string const name(render::colormap_name(c.map));
        EXPECT_EQ(render::colormap_colour(c.map, 0.0), c.low) << name;
        EXPECT_EQ(render::colormap_colour(c.map, -3.0), c.low) << name << ": clamped";
        EXPECT_EQ(render::colormap_colour(c.map, 1.0), c.high) << name;
        EXPECT_EQ(render::colormap_colour(c.map, 7.0), c.high) << name << ": clamped";
        EXPECT_EQ(render::colormap_named(name), c.map);
    }
    // An unknown name must give a result that tests false, not some default map.
    EXPECT_FALSE(render::colormap_named("jet"));
    // 256 equal bins: 0.5 is the first t of entry 128, just below it entry 127.
    EXPECT_EQ(render::colormap_index(0.5), 128);
    // 256 * t is then just under 128, and scaling by a power of two does not round it up, so the
    // bin is still 127. Together with the check above this pins the bin edge to the last bit.
    EXPECT_EQ(render::colormap_index(std::nextafter(0.5, 0.0)), 127);
}

TEST(FieldMagnitude, BilinearInTheLengthsAndBlankOnTheLand) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // 3 x 2 nodes on 512 x 341.333: lengths 5, 0, 1 / 2, 4, inf-masked.
    RegularGridField const field({{3.0, 4.0}, {0.0, 0.0}, {0.0, 1.0}, {2.0, 0.0}, {0.0, -4.0}, {nan, 1.0}}, 3, 2);
    render::FieldMagnitude const magnitude(field);
    EXPECT_EQ(magnitude.at({0.0, 0.0}), 5.0);
    // The middle of the left cell: (5 + 0 + 2 + 4) / 4.
    EXPECT_DOUBLE_EQ(magnitude.at({128.0, field.height() / 2}), 2.75);
    // The right cell's top right corner is masked: its quarter of the cell
    // is land, the rest takes the other three corners' weights.
    EXPECT_TRUE(std::isnan(magnitude.at({400.0, 200.0}))) << "nearest the masked corner";
    EXPECT_TRUE(std::isnan(magnitude.at({384.0, field.height() / 2}))) << "the land's corner, on its edge";
    EXPECT_DOUBLE_EQ(magnitude.at({256.0 + 64.0, 10.0}),
                     ((0.75 * 0.0 + 0.25 * 1.0) * (1 - 10.0 / field.height()) + 0.75 * 4.0 * 10.0 / field.height()) /
                         (1.0 - 0.25 * 10.0 / field.height()))
        << "a quarter across, near the bottom: the three unmasked corners";
    EXPECT_DOUBLE_EQ(magnitude.at({512.0, 0.0}), 1.0) << "an unmasked corner of the cell";
    EXPECT_TRUE(std::isnan(magnitude.at({-1.0, 10.0}))) << "outside";
    EXPECT_EQ(magnitude.minimum(), 0.0);
    EXPECT_EQ(magnitude.maximum(), 5.0) << "over the unmasked nodes only";
}

// Evenly spaced points from a to b, both ends included: (0, 0) to (10, 10) with 3 points adds (5,
// 5) between them. Needs at least 2 points, since with one the division is 0 / 0 and the point
// becomes NaN.
std::vector<Point2> line_from(Point2 a, Point2 b, int points) {
    std::vector<Point2> line;
    for (int k = 0; k < points; ++k) {
        double const t = static_cast<double>(k) / (points - 1);
        line.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    return line;
}

TEST(Arrows, PointAlongTheFlowSpacedAndInsideTheDomain) {
    DomainRectangle const domain{{0.0, 0.0}, {512.0, 512.0}};
    // With a separating distance of 12 the spacing is 4 * 12 = 48 and the length 0.4 * 12 = 4.8.
    // The counts and tip offsets below follow from these two numbers.
    render::ArrowRule const rule = render::arrow_rule(12.0, 0.5, domain);
    EXPECT_EQ(rule.spacing, 48.0) << "four separating distances";
    EXPECT_DOUBLE_EQ(rule.length, 4.8);
    // Each line runs against its flow: the flow goes from its last point to its first.
    std::vector<std::vector<Point2>> const lines{
        line_from({500.0, 100.0}, {20.0, 100.0}, 200),  // 480 long, flows towards +x: 10 arrows
        line_from({300.0, 20.0}, {300.0, 500.0}, 100),  // flows towards -y
        line_from({10.0, 300.0}, {16.0, 300.0}, 3),     // 6 long: too short for 4.8 * 2
        line_from({10.0, 1.0}, {500.0, 1.0}, 50),       // an arrow could not keep inside
        line_from({10.0, 200.0}, {30.0, 200.0}, 4)};    // 20 long: rounds to no arrows, gets one
    std::vector<render::Arrow> const arrows = render::place_arrows(lines, rule);
    // Indexed like lines. Entries 2 and 3 stay zero, because arrows on those lines end in the
    // failure branch.
    std::vector<int> count(lines.size());
    for (render::Arrow const& arrow : arrows) {
        for (Point2 const p : {arrow.tip, arrow.left, arrow.right}) {
            EXPECT_TRUE(p.x >= 0.0 && p.x <= 512.0 && p.y >= 0.0 && p.y <= 512.0);
        }
        // The base corners lie half_width to either side, so their distance is the full width
        // whatever the direction of the arrow.
        EXPECT_NEAR(std::hypot(arrow.left.x - arrow.right.x, arrow.left.y - arrow.right.y), 2 * rule.half_width, 1e-9);
        // An arrow is traced back to its line by the coordinate that line keeps constant. The
        // first two lines cross at (300, 100), so the order of the branches matters: an arrow of
        // the vertical line centred exactly at y = 100 would be counted for the horizontal one.
        if (arrow.centre.y == 100.0) {
            ++count[0];
            // The centre is halfway along the arrow, so the tip is 4.8 / 2 = 2.4 ahead of it. The
            // sign is what checks the direction of the flow.
            EXPECT_NEAR(arrow.tip.x - arrow.centre.x, 2.4, 1e-9);
        } else if (arrow.centre.x == 300.0) {
            ++count[1];
            EXPECT_NEAR(arrow.tip.y - arrow.centre.y, -2.4, 1e-9);
        } else if (arrow.centre.y == 200.0) {
            ++count[4];
        } else {
            ADD_FAILURE() << "an arrow on a line that cannot carry one, at " << arrow.centre.x << "," << arrow.centre.y;
        }
    }
    // 480 / 48 = 10 for both long lines; for the short one 20 / 48 = 0.42 rounds to 0 and is
    // raised to 1.
    EXPECT_EQ(count[0], 10);
    EXPECT_EQ(count[1], 10);
    EXPECT_EQ(count[4], 1);
}

// A figure's default spacing is four separating distances but never less
// than 12 figure units, so that a dense placement does not carry arrows a
// few points apart; a spacing asked for is kept, however short. Here in data
// units of half a domain unit, so that the floor is 6 of them.
TEST(MakeFigure, DefaultArrowSpacingHasAFloorInFigureUnits) {
    std::vector<std::vector<Point2>> const lines{line_from({240.0, 128.0}, {0.0, 128.0}, 961)};  // 240 long
    struct SpacingCase {
        double distance;  // data units
        double spacing;   // asked for; 0: the default
        std::size_t arrows;
    };
    for (SpacingCase const& c : {SpacingCase{6.0, 0.0, 10},    // 4 d = 24: as before
                                 SpacingCase{1.0, 0.0, 40},    // 4 d = 4 < the floor of 6
                                 SpacingCase{0.256, 0.0, 40},  // 0.1 % of the domain
                                 SpacingCase{0.256, 1.0, 240}}) {
        render::FigureStyle style;
        style.arrows = true;
        style.arrow_spacing = c.spacing;
        style.fit_to_spacing = true;
        render::FigureInput input;
        input.geometry = {{{0.0, 0.0}, {256.0, 256.0}}, lines};
        input.separating_distance = c.distance;
        render::FigureResult const built = render::make_figure(input, style);
        ASSERT_TRUE(built);
        EXPECT_EQ(built.figure->arrows().size(), c.arrows) << c.distance << " " << c.spacing;
    }
}

// A style make_figure must refuse, with the complete message, which is compared word for word.
struct RefusedStyle {
    char const* name;
    render::FigureStyle style;
    char const* error;
};

TEST(MakeFigure, RefusesWhatItCannotDraw) {
    std::vector<std::vector<Point2>> const lines{line_from({0.0, 0.0}, {10.0, 10.0}, 3)};
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, lines};
    render::FigureStyle by_magnitude;
    by_magnitude.colour_by_magnitude = true;
    render::FigureStyle empty_range;
    empty_range.range = {{2.0, 2.0}};
    render::FigureStyle two_lines;
    two_lines.axes = {true, "", "", "Basin\nnorth"};
    render::FigureStyle latin1;
    latin1.axes = {true, "l\xe4nge", "", ""};
    render::FigureStyle huge;
    huge.width = 40000;
    huge.margin = 0.0;
    render::FigureStyle widths_and_taper;
    widths_and_taper.width_by_quantity = widths_and_taper.taper = true;
    render::FigureStyle reversed_widths;
    reversed_widths.width_by_quantity = true;
    reversed_widths.width_range = {2.0, 1.0};
    render::FigureStyle bar_label;
    bar_label.colorbar_label = "a\tb";
    for (RefusedStyle const& c :
         {RefusedStyle{"no field", by_magnitude, "colouring by magnitude needs the field"},
          RefusedStyle{"empty range", empty_range, "the magnitude range must have its low end below its high end"},
          RefusedStyle{"a title of two lines", two_lines, "the title must be one line of UTF-8 text"},
          RefusedStyle{"a label not in UTF-8", latin1, "the x label must be one line of UTF-8 text"},
          RefusedStyle{"too many pixels", huge, "the picture would be 40000 by 40000 pixels; at most 32767 on a side"},
          RefusedStyle{"widths by a quantity without a field", reversed_widths,
                       "colouring by magnitude needs the field"},
          RefusedStyle{"a colour bar label with a tab", bar_label,
                       "the colour bar's label must be one line of UTF-8 text"}}) {
        render::FigureResult const built = render::make_figure(input, c.style);
        EXPECT_FALSE(built) << c.name;
        EXPECT_EQ(built.error, c.error) << c.name;
    }
}

// What needs the field is refused with it too: widths that do not go with
// the taper or run backwards, and quantities not on the field's nodes.
TEST(MakeFigure, RefusesQuantitiesItCannotDraw) {
    RegularGridField const field(std::vector<Vector2>(9, Vector2{1.0, 0.0}), 3, 3);
    std::vector<std::vector<Point2>> const lines{line_from({0.0, 0.0}, {10.0, 10.0}, 3)};
    std::vector<double> const four_values(4, 1.0);
    render::FigureInput input;
    input.geometry = {field.bounding_box(), lines};
    input.field = &field;
    render::FigureStyle style;
    style.width_by_quantity = style.taper = true;
    EXPECT_EQ(render::make_figure(input, style).error,
              "widths that follow a quantity and the taper do not go together");
    style.taper = false;
    style.width_range = {2.0, 1.0};
    EXPECT_EQ(render::make_figure(input, style).error,
              "the width range must be two positive widths, the first not above the second");
    style.width_range = {1.0, 2.0};
    input.width_values = &four_values;
    EXPECT_EQ(render::make_figure(input, style).error,
              "a quantity to colour or size the lines by is not on the field's nodes");
}

// The colour bar's ticks are at round values of its range, placed along the
// bar by value, with the range's common offset above it and its label
// upright to its right; the canvas grows to hold the offset.
TEST(MakeFigure, ColourBarTicksAreRoundValuesWithItsLabel) {
    RegularGridField const field(std::vector<Vector2>(9, Vector2{1.0, 0.0}), 3, 3);
    std::vector<std::vector<Point2>> const lines{line_from({0.0, 0.0}, {10.0, 10.0}, 3)};
    render::FigureInput input;
    input.geometry = {field.bounding_box(), lines};
    input.field = &field;
    render::FigureStyle style;
    style.colour_by_magnitude = style.colorbar = true;
    style.range = {{0.13, 0.87}};
    style.colorbar_label = "speed (m/s)";
    render::FigureResult const built = render::make_figure(input, style);
    ASSERT_TRUE(built) << built.error;
    render::Figure::ColourBar const& bar = *built.figure->colour_bar();
    std::vector<std::string> texts;
    for (auto const& label : bar.labels) {
        texts.push_back(label.text);
        EXPECT_NEAR(label.y, (label.value - 0.13) / 0.74 * 512.0, 1e-9) << label.text;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}));
    ASSERT_EQ(bar.texts.size(), 1u);
    EXPECT_EQ(bar.texts[0].text, "speed (m/s)");
    EXPECT_TRUE(bar.texts[0].upwards);
    EXPECT_GT(bar.texts[0].at.x, bar.bar.max_corner.x);
    EXPECT_LT(bar.texts[0].at.x + bar.text_size, built.figure->canvas().max_corner.x) << "inside the picture";
    EXPECT_EQ(built.figure->canvas().max_corner.y, 512.0 + 10.0) << "no offset: the margin only";

    style.range = {{1000.0, 1000.004}};
    style.colorbar_label.clear();
    render::FigureResult const offset = render::make_figure(input, style);
    ASSERT_TRUE(offset) << offset.error;
    render::Figure::ColourBar const& narrow = *offset.figure->colour_bar();
    ASSERT_EQ(narrow.texts.size(), 1u);
    EXPECT_EQ(narrow.texts[0].text, "+1e3");
    EXPECT_EQ(narrow.labels.front().text, "0.0000");
    EXPECT_GT(offset.figure->canvas().max_corner.y, narrow.texts[0].at.y + 0.7 * narrow.text_size);
}

// A picture in the data's own coordinates, a domain far from (0, 0), comes
// out the same as the same picture in domain units, and the field is looked
// up through the map back to its domain.
TEST(MakeFigure, AnyDomainRectangleGivesTheSamePicture) {
    std::vector<Vector2> samples;
    // Each row of nodes holds the lengths 1, 2, 3, so the magnitude grows with x alone.
    for (int k = 0; k < 9; ++k) samples.emplace_back(1.0 + k % 3, 0.0);
    RegularGridField const field(std::move(samples), 3, 3);
    std::vector<std::vector<Point2>> const domain_lines{line_from({480.0, 256.0}, {32.0, 256.0}, 57)};
    // Data: x in [-3, 3], y in [10, 16]; 512 domain units are 6 data units.
    std::vector<std::vector<Point2>> data_lines{domain_lines[0]};
    // The right end (480, 256) becomes (2.625, 13).
    for (Point2& p : data_lines[0]) p = {p.x * 6.0 / 512.0 - 3.0, p.y * 6.0 / 512.0 + 10.0};

    render::FigureStyle style;
    style.width = 300;
    style.colour_by_magnitude = true;
    style.arrows = true;
    render::FigureInput in_domain;
    in_domain.geometry = {field.bounding_box(), domain_lines};
    // Both inputs keep a plain pointer to the one field, which must outlive the figures' making.
    in_domain.field = &field;
    render::FigureInput in_data;
    in_data.geometry = {{{-3.0, 10.0}, {3.0, 16.0}}, data_lines};
    in_data.field = &field;
    // Scale and offset for x, then for y. x = -3 goes to -256 + 256 = 0 and x = 3 to 512; y = 10
    // goes to 0 and y = 16 to 512.
    in_data.to_field = {512.0 / 6.0, 3.0 * 512.0 / 6.0, 512.0 / 6.0, -10.0 * 512.0 / 6.0};
    // A length, so it is scaled without an offset. The other input keeps its default distance,
    // which has to equal 12 domain units for the arrows to match.
    in_data.separating_distance = 12.0 * 6.0 / 512.0;

    render::FigureResult const a = render::make_figure(in_domain, style);
    render::FigureResult const b = render::make_figure(in_data, style);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.figure->pixel_width(), b.figure->pixel_width());
    EXPECT_EQ(a.figure->arrows().size(), b.figure->arrows().size());
    // (3, 13) maps to (512, 256) in the field, where the magnitude is 3, the top of the default
    // range. Looked up unmapped, it would fall near the left edge and take a colour from the low
    // end.
    EXPECT_EQ(b.figure->colour_at({3.0, 13.0}), render::colormap_colour(render::Colormap::viridis, 1.0));
    EXPECT_EQ(render::figure_bytes(render::FigureFormat::png, *a.figure),
              render::figure_bytes(render::FigureFormat::png, *b.figure));
}

// With the sizes fitted to the spacing, nothing drawn reaches from one line
// to its neighbour, whatever the spacing: a default line at most d / 5, a
// taper at most 2 d / 5, an arrowhead at most d long and 4 d / 5 wide; a
// width asked for is kept; at the default spacing nothing changes.
TEST(MakeFigure, FittedSizesStayInsideTheSpacing) {
    std::vector<std::vector<Point2>> const lines{line_from({32.0, 256.0}, {480.0, 256.0}, 897)};
    struct FitCase {
        char const* name;
        double distance;  // domain units, the domain 512 long
        bool taper;
        bool width_given;
        double line_width;  // the style's, figure units
        double fitted;      // the figure's
    };
    for (FitCase const& c : {FitCase{"default spacing", 12.0, false, false, 0.5, 0.5},
                             FitCase{"default spacing, tapered", 12.0, true, false, 0.5, 0.5},
                             FitCase{"0.1 %", 0.512, false, false, 0.5, 0.2 * 0.512},
                             FitCase{"0.1 %, a width asked for", 0.512, false, true, 0.5, 0.5},
                             FitCase{"1.2 %, tapered, asked for", 6.144, true, true, 1.0, 0.4 * 6.144 * 0.5 / 1.9}}) {
        SCOPED_TRACE(c.name);
        render::FigureInput input;
        input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, lines};
        input.separating_distance = c.distance;
        render::FigureStyle style;
        style.fit_to_spacing = true;
        style.line_width_given = c.width_given;
        style.line_width = c.line_width;
        style.taper = c.taper;
        style.arrows = true;
        render::FigureResult const built = render::make_figure(input, style);
        ASSERT_TRUE(built) << built.error;
        EXPECT_NEAR(built.figure->style().line_width, c.fitted, 1e-12);
        ASSERT_FALSE(built.figure->arrows().empty());
        for (render::Arrow const& arrow : built.figure->arrows()) {
            Point2 const base{0.5 * (arrow.left.x + arrow.right.x), 0.5 * (arrow.left.y + arrow.right.y)};
            EXPECT_LE(std::hypot(arrow.tip.x - base.x, arrow.tip.y - base.y), c.distance * (1 + 1e-9));
            EXPECT_LE(std::hypot(arrow.left.x - arrow.right.x, arrow.left.y - arrow.right.y),
                      0.8 * c.distance * (1 + 1e-9));
        }
        style.fit_to_spacing = false;
        render::FigureResult const unfitted = render::make_figure(input, style);
        if (c.distance == 12.0) {
            EXPECT_EQ(render::figure_bytes(render::FigureFormat::svg, *built.figure),
                      render::figure_bytes(render::FigureFormat::svg, *unfitted.figure));
        }
    }
}

TEST(SaveFigure, FileHoldsExactlyWhatTheStreamWriterWrites) {
    // The second line is a single point and has no segment to draw; the figure must still be
    // built.
    std::vector<std::vector<Point2>> const lines{line_from({10.0, 20.0}, {200.0, 100.0}, 9), {{5.0, 5.0}}};
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 256.0}}, lines};
    render::FigureStyle style;
    style.width = 64;
    render::FigureResult const built = render::make_figure(input, style);
    ASSERT_TRUE(built);
    testing::TempDir dir;
    for (auto const& [format, start] : {std::pair{render::FigureFormat::svg, std::string("<?xml")},
                                        std::pair{render::FigureFormat::pdf, std::string("%PDF-")},
                                        std::pair{render::FigureFormat::png, std::string("\x89PNG\r\n\x1a\n")}}) {
        // All three formats go to the same path, so each save must replace the previous file
        // completely: leftover bytes would break the comparison below.
        SaveResult const saved = render::save_figure(dir.file("out"), format, *built.figure);
        ASSERT_TRUE(saved.ok) << saved.error;
        std::string const bytes = testing::read_file(dir.file("out"));
        EXPECT_TRUE(bytes.starts_with(start)) << start;
        if (format != render::FigureFormat::pdf) {  // a PDF carries its creation time
            EXPECT_EQ(bytes, render::figure_bytes(format, *built.figure));
        }
    }
}

}  // namespace
}  // namespace corvane
