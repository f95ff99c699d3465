// A PNG's thin lines and arrowheads are drawn into its pixels by the figure
// model itself: they must carry the ink, in the same places, of cairo's own
// stroke and fill of the same lines and arrowheads.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <cairo.h>

#include <gtest/gtest.h>

#include "rendered_picture.h"

namespace corvane {
namespace {

// Concentric circles 6 units apart round the domain's centre, each of 400
// points, and a few straight lines through them.
std::vector<std::vector<Point2>> rings_and_spokes() {
    std::vector<std::vector<Point2>> lines;
    for (double radius = 12.0; radius < 250.0; radius += 6.0) {
        std::vector<Point2>& ring = lines.emplace_back();
        for (int k = 0; k <= 400; ++k) {
            double const angle = 2.0 * std::numbers::pi * k / 400.0;
            ring.push_back({256.0 + radius * std::cos(angle), 256.0 + radius * std::sin(angle)});
        }
    }
    for (int k = 0; k < 6; ++k) {
        double const angle = std::numbers::pi * k / 6.0 + 0.1;
        lines.push_back({{256.0 - 240.0 * std::cos(angle), 256.0 - 240.0 * std::sin(angle)},
                         {256.0 + 240.0 * std::cos(angle), 256.0 + 240.0 * std::sin(angle)}});
    }
    return lines;
}

// Darkness summed over the picture, and over its four quadrants.
std::vector<double> ink_of(testing::Picture const& picture) {
    std::vector<double> ink(5, 0.0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            render::Colour const c = picture.at(x, y);
            double const dark = 1.0 - (c.r + c.g + c.b) / (3.0 * 255.0);
            ink[0] += dark;
            ink[1 + (x * 2 / picture.width) + 2 * (y * 2 / picture.height)] += dark;
        }
    return ink;
}

// The figure's lines stroked and its arrows filled by cairo, black on
// white, with round joins and ends, at the figure's size, as a PNG file.
std::string cairo_reference(render::Figure const& figure, testing::TempDir const& dir) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, figure.pixel_width(), figure.pixel_height());
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    double const s = figure.pixels_per_unit();
    DomainRectangle const& canvas = figure.canvas();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, s, 0.0, 0.0, -s, -canvas.min_corner.x * s, canvas.max_corner.y * s);
    cairo_set_matrix(cr, &matrix);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, figure.style().line_width * figure.unit());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (auto const& line : figure.geometry().streamlines) {
        cairo_move_to(cr, line.front().x, line.front().y);
        for (Point2 const p : line) cairo_line_to(cr, p.x, p.y);
    }
    cairo_stroke(cr);
    for (render::Arrow const& arrow : figure.arrows()) {
        cairo_move_to(cr, arrow.tip.x, arrow.tip.y);
        cairo_line_to(cr, arrow.left.x, arrow.left.y);
        cairo_line_to(cr, arrow.right.x, arrow.right.y);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    std::string const path = dir.file("reference.png");
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

struct LineCase {
    char const* name;
    double line_width;
    bool arrows;
    double moved;  // how much of the ink may lie in other pixels
};

class PngLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PngLines, CarryTheInkOfCairosStroke) {
    LineCase const& c = GetParam();
    std::vector<std::vector<Point2>> const lines = rings_and_spokes();
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {512.0, 512.0}}, lines};
    input.separating_distance = 6.0;
    render::FigureStyle style;
    style.width = 700;
    style.line_width = c.line_width;
    style.arrows = c.arrows;
    render::FigureResult const built = render::make_figure(input, style);
    ASSERT_TRUE(built) << built.error;
    testing::TempDir dir;
    testing::Picture const png = testing::rendered(render::FigureFormat::png, *built.figure, dir);
    testing::Picture const cairo = testing::read_png(cairo_reference(*built.figure, dir));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(cairo.error, "");
    std::vector<double> const a = ink_of(png), b = ink_of(cairo);
    ASSERT_GT(b[0], 1000.0);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k] / b[k], 1.0, 0.04) << "part " << k;
    // Pixel by pixel, the two antialiasings differ by little.
    double difference = 0.0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) difference += std::abs(png.at(x, y).g - cairo.at(x, y).g) / 255.0;
    EXPECT_LT(difference, c.moved * b[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, PngLines,
                         ::testing::Values(LineCase{"thin", 0.5, false, 0.1},
                                           // A tenth of a pixel: where in its pixels the ink lies is
                                           // the antialiasing's choice.
                                           LineCase{"hairline", 0.1, false, 0.3}, LineCase{"arrows", 0.5, true, 0.1},
                                           // Stroked by cairo in both, the figure's with its points
                                           // within a tenth of a pixel left out.
                                           LineCase{"thick_through_cairo", 6.0, false, 0.05}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
