// The PDF the render library writes itself (its lines, arrowheads and
// pictures, with cairo's page of the colour bar and the axes drawn over them)
// against cairo's own drawing of the same figure: both rasterised by
// poppler's pdftoppm at the figure's pixel size must look the same up to
// antialiasing; ghostscript reads the file without a word; its
// cross-reference table points at its objects; the texts stay text in the
// fonts cairo embeds. And the pieces: the reading of cairo's file, which
// refuses anything else (the figure is then cairo's alone), and the numbers.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "render/backends.h"
#include "render/pdf_file.h"
#include "rendered_picture.h"
#include "support/examples.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using render::FigureFormat;

// A field and its placement, kept for the figures that view them.
struct Placed {
    std::unique_ptr<RegularGridField> field;
    std::vector<std::vector<Point2>> streamlines;
    double distance = 12.0;
};

Placed placed(std::unique_ptr<RegularGridField> field, double distance, PlacementMode mode) {
    Placed result;
    result.field = std::move(field);
    result.distance = distance;
    PlacementSettings settings;
    settings.separating_distance = distance;
    settings.mode = mode;
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const placement(*result.field, integrator, settings);
    auto const streamlines = geometry_of(placement).streamlines;
    result.streamlines.assign(streamlines.begin(), streamlines.end());
    return result;
}

// Each placed when a test first asks for it: the dense one holds thousands
// of lines, which the run with the whole triangulation checked after every
// insertion takes many minutes over.
Placed const& turbulence(double distance) {
    static std::map<double, Placed> placements;
    auto it = placements.find(distance);
    if (it == placements.end()) {
        VecReadResult read = read_vec_file(testing::example_path("turbulence.vec"));
        if (!read) throw std::runtime_error(read.error);
        PlacementMode const mode = distance < 12.0 ? PlacementMode::even : PlacementMode::classic;
        it = placements.emplace(distance, placed(std::move(read.field), distance, mode)).first;
    }
    return it->second;
}

// A basin with a square island in the middle: its nodes are masked.
Placed const& island() {
    static Placed const result = placed(std::make_unique<RegularGridField>(testing::sampled_field(
                                            48, 48,
                                            [](double x, double y) {
                                                if (std::abs(x - 256.0) < 80.0 && std::abs(y - 256.0) < 80.0)
                                                    return Vector2{std::numeric_limits<double>::quiet_NaN(), 0.0};
                                                return Vector2{1.0 + y / 256.0, 0.3 * std::sin(x / 60.0)};
                                            })),
                                        8.0, PlacementMode::classic);
    return result;
}

struct LookCase {
    char const* name;
    std::function<Placed const&()> placement;
    std::function<void(render::FigureStyle&)> style;
    // Whether the lines are painted with the magnitude's raster.
    bool raster_paint = false;
    // The mean difference from cairo's picture over all pixels, of 255.
    double mean_difference = 3.0;
};

void PrintTo(LookCase const& look, std::ostream* out) { *out << look.name; }

void styled(render::FigureStyle& style) {
    style.colour_by_magnitude = true;
    style.arrows = true;
    style.colorbar = true;
}

LookCase const looks[] = {
    {"plain", []() -> Placed const& { return turbulence(12.0); }, [](render::FigureStyle&) {}},
    {"styled", []() -> Placed const& { return turbulence(12.0); }, styled},
    {"tapered_styled", []() -> Placed const& { return turbulence(12.0); },
     [](render::FigureStyle& style) {
         styled(style);
         style.taper = true;
     }},
    {"axes_and_labels", []() -> Placed const& { return turbulence(12.0); },
     [](render::FigureStyle& style) {
         styled(style);
         style.colorbar_label = "speed (m/s)";
         style.axes = {true, "x (km)", "y (km)", "Turbulence"};
     }},
    {"land_under_the_magnitude", island,
     [](render::FigureStyle& style) {
         style.magnitude_background = true;
         style.mask_colour = render::Colour{0, 0, 255, 255};
         style.arrows = true;
     }},
    {"widths_follow_the_magnitude", []() -> Placed const& { return turbulence(12.0); },
     [](render::FigureStyle& style) {
         style.width_by_quantity = true;
         style.colour = render::Colour{255, 0, 255, 255};
         style.background = render::no_colour;
     }},
    {"dense_plain", []() -> Placed const& { return turbulence(3.0); }, [](render::FigureStyle&) {}},
    {"dense_styled", []() -> Placed const& { return turbulence(3.0); }, styled, true},
    {"dense_tapered_styled", []() -> Placed const& { return turbulence(3.0); },
     [](render::FigureStyle& style) {
         styled(style);
         style.taper = true;
     },
     // Cairo fills each run of one colour as an outline of its own, round at
     // both ends, and neighbouring runs overlap there; the raster's paint
     // has one outline per line.
     true, 6.0},
};

render::FigureResult figure_of(LookCase const& look) {
    Placed const& placement = look.placement();
    render::FigureInput input;
    input.geometry = {{{0.0, 0.0}, {placement.field->width(), placement.field->height()}}, placement.streamlines};
    input.field = placement.field.get();
    input.separating_distance = placement.distance;
    render::FigureStyle style;
    style.width = 800;
    style.fit_to_spacing = true;
    look.style(style);
    return render::make_figure(input, style);
}

testing::Picture rasterised(std::string const& pdf, render::Figure const& figure, testing::TempDir const& dir,
                            std::string const& name) {
    testing::write_file(dir.file(name + ".pdf"), pdf);
    std::string const command = "pdftoppm -png -singlefile -scale-to-x " + std::to_string(figure.pixel_width()) +
                                " -scale-to-y " + std::to_string(figure.pixel_height()) + " '" +
                                dir.file(name + ".pdf") + "' '" + dir.file(name) + "' 2>'" + dir.file("err") + "'";
    if (std::system(command.c_str()) != 0) {
        testing::Picture failed;
        failed.error = command + ": " + testing::read_file(dir.file("err"));
        return failed;
    }
    return testing::read_png(dir.file(name + ".png"));
}

std::string cairo_pdf(render::Figure const& figure) {
    std::ostringstream out;
    EXPECT_TRUE(render::detail::write_cairo_figure(out, FigureFormat::pdf, figure));
    return std::move(out).str();
}

class PdfLook : public ::testing::TestWithParam<LookCase> {};

// Up to antialiasing: the edges of lines and arrowheads move by hundredths
// of a pixel (the points' hundredths of a point, the half circles as
// Béziers, the points a line leaves out), the edge of the magnitude's
// picture by up to a pixel, and a dense figure's tapered lines take the
// colour under each point rather than that of the middle of each run.
TEST_P(PdfLook, LooksAsCairoDrewIt) {
    render::FigureResult const built = figure_of(GetParam());
    ASSERT_TRUE(built) << built.error;
    render::Figure const& figure = *built.figure;
    testing::TempDir dir;
    std::string const ours = render::figure_bytes(FigureFormat::pdf, figure);
    testing::Picture const got = rasterised(ours, figure, dir, "ours");
    testing::Picture const expected = rasterised(cairo_pdf(figure), figure, dir, "cairo");
    ASSERT_EQ(got.error, "");
    ASSERT_EQ(expected.error, "");
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    std::size_t far = 0;
    double sum = 0.0;
    for (std::size_t k = 0; k < got.pixels.size(); ++k) {
        render::Colour const a = got.pixels[k], b = expected.pixels[k];
        int const most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        sum += most;
        if (most > 64) ++far;
    }
    double const pixels = static_cast<double>(got.pixels.size());
    EXPECT_LE(far / pixels, 0.005) << far << " pixels far from cairo's";
    EXPECT_LE(sum / pixels, GetParam().mean_difference);
    EXPECT_EQ(ours.find("/PatternType 1") != std::string::npos, GetParam().raster_paint);
}

// Ghostscript reads it without a warning, and every object the
// cross-reference table names starts where the table says.
TEST_P(PdfLook, IsAFileOtherReadersTakeWithoutComplaint) {
    render::FigureResult const built = figure_of(GetParam());
    ASSERT_TRUE(built) << built.error;
    std::string const pdf = render::figure_bytes(FigureFormat::pdf, *built.figure);
    ASSERT_TRUE(pdf.starts_with("%PDF-1.5\n"));
    ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
    testing::TempDir dir;
    testing::write_file(dir.file("figure.pdf"), pdf);
    std::string const command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + dir.file("figure.pdf") +
                                "' >'" + dir.file("gs.out") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testing::read_file(dir.file("gs.out")), "");

    std::size_t const xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
    std::istringstream table(pdf.substr(xref));
    std::string word;
    std::size_t first = 0, count = 0;
    table >> word >> first >> count;
    ASSERT_EQ(word, "xref");
    for (std::size_t n = 0; n < count; ++n) {
        std::string offset, generation, kind;
        table >> offset >> generation >> kind;
        if (kind != "n") continue;
        EXPECT_EQ(pdf.substr(std::stoul(offset), std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
    }
    table >> word;
    EXPECT_EQ(word, "trailer");
}

INSTANTIATE_TEST_SUITE_P(Looks, PdfLook, ::testing::ValuesIn(looks), [](auto const& info) { return info.param.name; });

// Texts stay text, in an embedded DejaVu Sans: pdftotext finds the title,
// the axes' and the colour bar's labels and ticks, pdffonts the font.
TEST(PdfFigure, TextsStayTextInTheFontCairoEmbeds) {
    render::FigureResult const built = figure_of(looks[3]);
    ASSERT_TRUE(built) << built.error;
    testing::TempDir dir;
    testing::write_file(dir.file("figure.pdf"), render::figure_bytes(FigureFormat::pdf, *built.figure));
    ASSERT_EQ(std::system(("pdftotext '" + dir.file("figure.pdf") + "' '" + dir.file("text") + "'").c_str()), 0);
    std::string const text = testing::read_file(dir.file("text"));
    for (char const* expected : {"Turbulence", "x (km)", "y (km)", "speed (m/s)", "500"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    ASSERT_EQ(std::system(("pdffonts '" + dir.file("figure.pdf") + "' >'" + dir.file("fonts") + "'").c_str()), 0);
    std::string const fonts = testing::read_file(dir.file("fonts"));
    EXPECT_TRUE(std::regex_search(fonts, std::regex("DejaVuSans\\s+TrueType\\s+WinAnsi\\s+yes"))) << fonts;
}

// Only cairo's one-page file is read; anything else is refused without a
// crash, and the figure is then drawn by cairo alone.
TEST(PagePdf, ReadsCairosFileAndRefusesAnythingElse) {
    render::FigureResult const built = figure_of(looks[1]);
    ASSERT_TRUE(built) << built.error;
    std::ostringstream overlay;
    ASSERT_TRUE(render::detail::write_cairo_overlay_pdf(overlay, *built.figure));
    std::string const cairo = std::move(overlay).str();
    EXPECT_TRUE(render::detail::PagePdf().read(cairo));
    std::string other_xref = cairo;
    other_xref.replace(other_xref.rfind("startxref") + 10, 1, "9");
    std::string two_pages = cairo;
    two_pages.replace(two_pages.find("/Count 1"), 8, "/Count 2");
    std::string no_contents = cairo;
    no_contents.replace(no_contents.find("/Contents"), 9, "/Contentz");
    for (std::string const& bytes :
         {std::string(), std::string("%PDF-1.5\nnot a file"), cairo.substr(0, cairo.size() / 2),
          cairo.substr(cairo.size() / 2), other_xref, two_pages, no_contents})
        EXPECT_FALSE(render::detail::PagePdf().read(bytes)) << bytes.size();
}

struct NumberCase {
    double value;
    int decimals;
    char const* text;
};

TEST(PdfNumber, FixedPointWithoutTrailingZerosOrExponent) {
    for (NumberCase const c : {NumberCase{0.0, 4, "0"},
                               {1.0, 4, "1"},
                               {1.5, 4, "1.5"},
                               {-2.25, 4, "-2.25"},
                               {0.123456, 4, "0.1235"},
                               {-0.00001, 4, "0"},
                               {683.514929, 6, "683.514929"},
                               {1e20, 4, "0"},
                               {std::nan(""), 4, "0"},
                               {12345678.0, 2, "12345678"}}) {
        std::string out;
        render::detail::append_pdf_number(out, c.value, c.decimals);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

}  // namespace
}  // namespace corvane
