// corvane-place's figures and its -o outputs, run as a user runs them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "render/figure.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildResult;
using testing::read_file;
using testing::run_child;
using testing::TempDir;
using testing::write_file;

// Starts either command-line program through run_child and hands back its exit code and both
// output streams. The two by-value parameters are moved into the options, so the caller's own
// strings and lists stay untouched.
ChildResult run(TempDir const& dir, std::string binary, std::vector<std::string> args) {
    ChildOptions options;
    options.binary = std::move(binary);
    options.args = std::move(args);
    return run_child(dir, options);
}

// The geometry of an ASCII placement file. Its numbers are already rounded
// to 6 digits, which the SVG writes again unchanged.
struct AsciiPlacement {
    // Only max_corner is read from the file; the rest of the domain keeps its default, and the SVG
    // comparison relies on that default matching the domain the program drew.
    DomainRectangle domain;
    std::vector<std::vector<Point2>> streamlines;
};

// Reads width, height and a streamline count, then for each streamline its number of points and
// that many x y pairs. For example "4 3 1 2 0 0 1 2" gives the corner (4, 3) and one streamline
// through (0, 0) and (1, 2). Whitespace and line breaks are interchangeable, because every value
// is read with >>.
AsciiPlacement read_ascii(std::string const& text) {
    AsciiPlacement placement;
    std::istringstream in(text);
    std::size_t count = 0;
    in >> placement.domain.max_corner.x >> placement.domain.max_corner.y >> count;
    placement.streamlines.resize(count);
    for (auto& streamline : placement.streamlines) {
        // Must start at zero: once the stream has failed, >> leaves its operand untouched, and
        // resize would otherwise use an indeterminate size. After a failure the remaining
        // streamlines simply stay empty.
        std::size_t n = 0;
        in >> n;
        streamline.resize(n);
        for (Point2& p : streamline) in >> p.x >> p.y;
    }
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one. Reaching the end of the text on the last number sets only eofbit, so a
    // complete file still tests true; a file that stops short does not. Text after the last point
    // is not looked at.
    EXPECT_TRUE(in) << "not an ASCII placement file";
    return placement;
}

// Fixture for the tests that run the placement program. googletest builds a new object for each
// test, so the directory and the input path are never shared between tests, while several place()
// calls inside one test do share them.
class FigureCli : public ::testing::Test {
protected:
    // Only a default: a test may point field_ at another input before it calls place(), which
    // reads the member on each call.
    void SetUp() override { field_ = std::string(CORVANE_EXAMPLES_DIR) + "/vortex.vec"; }

    // Puts the input file in front of the options, so place({"--quiet"}) runs the program with the
    // input path and then --quiet. The list is a copy, which lets the usage tests pass their
    // constant parameter.
    ChildResult place(std::vector<std::string> args) {
        args.insert(args.begin(), field_);
        return run(dir_, CORVANE_PLACE_BINARY, args);
    }

    TempDir dir_;
    std::string field_;
};

// The placement's own files keep their bytes whichever option names them,
// and an SVG without style options is the plain file.
TEST_F(FigureCli, OutputsTakeTheirFormatFromTheExtensionAndKeepTheirBytes) {
    // All eleven outputs come from one run, so they describe the same placement and can be
    // compared byte for byte.
    std::vector<std::string> args;
    // The upper-case a.TXT shows that the case of an extension does not matter.
    for (char const* name : {"a.png", "a.pdf", "a.svg", "a.eps", "a.vtk", "a.stl", "a.TXT"})
        args.insert(args.end(), {"-o", dir_.file(name)});
    // Only the first entry spells out std::pair: the element type is deduced from it, and the
    // other braces are converted to that type.
    for (auto const& [option, name] :
         {std::pair{"--stl", "b.stl"}, {"--eps", "b.eps"}, {"--svg", "b.svg"}, {"--vtk", "b.vtk"}})
        args.insert(args.end(), {option, dir_.file(name)});
    ChildResult const result = place(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "") << "standard output carries data only";
    EXPECT_TRUE(result.err.find("placed ") != std::string::npos) << result.err;

    std::string const png = read_file(dir_.file("a.png"));
    // 24 bytes cover the 8-byte signature, the 4-byte length and 4-byte type of the first chunk,
    // and two 4-byte sizes. The check stops the test here because substr(16, 8) throws on a string
    // shorter than 16 bytes.
    ASSERT_GE(png.size(), 24u);
    // The signature holds no zero byte, so a plain literal will do. The picture size below does
    // hold zeros and needs its explicit length of 8, or the expected string would end before its
    // first byte.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: 1600 = 0x640 pixels on either side of the square picture.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x06\x40\0\0\x06\x40", 8));
    EXPECT_TRUE(read_file(dir_.file("a.pdf")).starts_with("%PDF-"));
    for (char const* kind : {"eps", "svg", "vtk", "stl"}) {
        std::string const a = read_file(dir_.file(std::string("a.") + kind));
        // Two empty files would compare equal, so each file must have content before the
        // comparison means anything.
        EXPECT_FALSE(a.empty()) << kind;
        EXPECT_EQ(a, read_file(dir_.file(std::string("b.") + kind))) << kind;
    }
    EXPECT_EQ(read_file(dir_.file("a.TXT")), read_file(dir_.file("a.stl")));

    // Takes the geometry back out of the ASCII output and draws it with the library's own writer.
    // Equality with a.svg then shows that the program adds nothing of its own to the plain
    // picture.
    AsciiPlacement const placement = read_ascii(read_file(dir_.file("a.stl")));
    std::ostringstream plain;
    ASSERT_TRUE(render::write_plain_svg(plain, {placement.domain, placement.streamlines}, false));
    EXPECT_EQ(read_file(dir_.file("a.svg")), plain.str());
}

TEST_F(FigureCli, TaperWritesTheTaperedFilesOfTheTaperedOptions) {
    // --taper stands after both -o options and still applies to them, so its position does not
    // matter. The one run also writes the files of the dedicated tapered options and a plain EPS
    // to compare with.
    ChildResult const result =
        place({"--quiet", "-o", dir_.file("t.eps"), "-o", dir_.file("t.svg"), "--taper", "--eps-tapered",
               dir_.file("u.eps"), "--svg-tapered", dir_.file("u.svg"), "--eps", dir_.file("plain.eps")});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_file(dir_.file("t.eps")), read_file(dir_.file("u.eps")));
    EXPECT_EQ(read_file(dir_.file("t.svg")), read_file(dir_.file("u.svg")));
    // Without this inequality the two checks above would also pass if tapering had no effect at
    // all.
    EXPECT_NE(read_file(dir_.file("plain.eps")), read_file(dir_.file("u.eps"))) << "--eps stays untapered";
}

TEST_F(FigureCli, StyledSvgIsWellFormedAndRenders) {
    // The shell returns 0 only when both tools are found. The test skips before it runs the
    // program, since without the tools there is nothing to render with.
    if (std::system("command -v xmllint >/dev/null && command -v rsvg-convert >/dev/null") != 0)
        GTEST_SKIP() << "xmllint or rsvg-convert not installed";
    std::string const svg = dir_.file("s.svg");
    ChildResult const result =
        place({"--quiet", "-o", svg, "--color-by", "magnitude", "--arrows", "--colorbar", "--background", "magnitude",
               "--colormap", "magma", "--line-width", "1", "--width", "400"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The quotes keep a path with spaces in one argument, and && lets rsvg-convert start only
    // after xmllint has accepted the file.
    std::string const command =
        "xmllint --noout '" + svg + "' && rsvg-convert -o '" + dir_.file("s.png") + "' '" + svg + "'";
    // An EXPECT, so a rendering failure still lets the checks on the text below report which
    // elements are present.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string const text = read_file(svg);
    EXPECT_NE(text.find("<polygon"), std::string::npos) << "arrows";
    EXPECT_NE(text.find("<linearGradient"), std::string::npos) << "colour bar";
    EXPECT_NE(text.find("data:image/png;base64,"), std::string::npos) << "magnitude background";
}

// An EPS named by -o with a style comes from the figure model: PostScript
// that ghostscript renders, in colour; without a style it is the classic file.
TEST_F(FigureCli, StyledEpsIsPostScriptInColour) {
    if (std::system("command -v gs >/dev/null") != 0) GTEST_SKIP() << "ghostscript not installed";
    std::string const eps = dir_.file("s.eps");
    // No colour bar: its text would bring in fontconfig, whose cache the leak
    // checker of the sanitizer build reports (the figure tests draw the bar
    // in EPS).
    ChildResult const result = place({"--quiet", "-o", eps, "--color-by", "magnitude", "--arrows"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The same input without any style gives the classic file, which the styled one must differ
    // from.
    ASSERT_EQ(place({"--quiet", "-o", dir_.file("c.eps")}).exit_code, 0);
    std::string const text = read_file(eps);
    EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n")) << text.substr(0, 40);
    EXPECT_NE(text, read_file(dir_.file("c.eps")));
    // A binary PPM: "P6", comments, width, height, 255, then three bytes a pixel.
    std::string const ppm = dir_.file("s.ppm");
    // -dEPSCrop cuts the page to the bounding box and -r72 makes one pixel per PostScript point,
    // so the width checked below is the figure's width in points. -dBATCH and -dNOPAUSE let
    // ghostscript finish without waiting for input, and its messages go to a file that is shown on
    // failure.
    std::string const command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile='" + ppm +
                                "' '" + eps + "' 2>'" + dir_.file("gs.err") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir_.file("gs.err"));
    std::istringstream in(read_file(ppm));
    std::string magic;
    int width = 0, height = 0, largest = 0;
    in >> magic >> std::ws;
    // Ghostscript writes a comment line after the magic.
    while (in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> width >> height >> largest;
    // Exactly one whitespace byte separates 255 from the pixels. Skipping whitespace with >> or
    // std::ws here could also swallow first pixel bytes that happen to be 0x20 or 0x0a.
    in.get();
    ASSERT_EQ(magic, "P6");
    EXPECT_GT(width, 500);
    // istreambuf_iterator takes the raw bytes; istream_iterator would drop those that look like
    // whitespace.
    std::string const pixels(std::istreambuf_iterator<char>(in), {});
    // Each factor is widened before multiplying, so the product is not computed in int. An exact
    // size also guarantees a multiple of 3, which keeps pixels[k + 2] in range in the loop below.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t coloured = 0;
    for (std::size_t k = 0; k < pixels.size(); k += 3) {
        // char may be signed, in which case a byte of 0xff would become -1 instead of 255.
        int const r = static_cast<unsigned char>(pixels[k]), g = static_cast<unsigned char>(pixels[k + 1]),
                  b = static_cast<unsigned char>(pixels[k + 2]);
        // Adds 1 when the spread between the strongest and weakest channel exceeds 60: - binds
        // tighter than >, and > tighter than +=. Black, white and greys have a spread of 0, while
        // (68, 1, 84) has 83 and counts.
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
    EXPECT_GT(coloured, 1000u) << "lines and arrows in the colormap's colours";
}

// Coloured by magnitude, an SVG has one path per colour, within twice the
// size of the plain file, and it still renders.
TEST_F(FigureCli, SvgColouredByMagnitudeIsOnePathPerColour) {
    field_ = std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec";
    std::string const svg = dir_.file("c.svg"), plain = dir_.file("p.svg");
    // Both files come from one run, so the size comparison below is between two drawings of the
    // same streamlines.
    ChildResult const result = place({"--quiet", "-o", svg, "--color-by", "magnitude", "--svg", plain});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string const text = read_file(svg);
    std::size_t paths = 0;
    std::vector<std::string> colours;
    for (std::size_t at = text.find("<path stroke=\""); at != std::string::npos;
         at = text.find("<path stroke=\"", at + 1)) {
        ++paths;
        // The searched text is 14 characters long, so the 7 characters after it are the colour as
        // #rrggbb.
        colours.push_back(text.substr(at + 14, 7));
    }
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(paths, 50u);
    // std::unique only notices equal neighbours, hence the sort above. It returns the end iterator
    // exactly when no colour occurs twice.
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end()) << "one path per colour";
    EXPECT_EQ(text.find("<polyline"), std::string::npos);
    EXPECT_LE(text.size(), 2 * read_file(plain).size());
    // Here the tools are optional: the checks above need only the text, so a machine without them
    // still runs the rest of the test.
    if (std::system("command -v xmllint >/dev/null && command -v rsvg-convert >/dev/null") == 0) {
        std::string const command =
            "xmllint --noout '" + svg + "' && rsvg-convert -o '" + dir_.file("c.png") + "' '" + svg + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

// A swirl of unit vectors written to the last digit: their lengths are 1 up
// to a rounding of 1e-16, one magnitude. Every line takes the colormap's low
// end, viridis' #440154, and the colour bar is that colour with one label.
TEST_F(FigureCli, ConstantMagnitudeUpToRoundingIsOneColourAndOneLabel) {
    std::string text = "17 17\n";
    for (int j = 0; j < 17; ++j) {
        for (int i = 0; i < 17; ++i) {
            // The direction from the centre sample (8, 8) turned by 1.9 radians, a little more
            // than a quarter turn of about 1.57, so the flow circles and drifts inward. At i = 16,
            // j = 8 the angle is 0 + 1.9, giving about (-0.32, 0.95). At the centre atan2(0, 0) is
            // 0, so that sample is a unit vector too and the field has no zero.
            double const angle = std::atan2(j - 8.0, i - 8.0) + 1.9;
            // A double printed with %.17g takes at most 24 characters, so two of them with the
            // space, newline and terminator need 51.
            char sample[64];
            // 17 significant digits identify a double exactly, so the tiny differences in length
            // survive the trip through the file.
            std::snprintf(sample, sizeof sample, "%.17g %.17g\n", std::cos(angle), std::sin(angle));
            text += sample;
        }
    }
    field_ = dir_.file("unit.vec");
    write_file(field_, text);
    std::string const svg = dir_.file("c.svg");
    ChildResult const result = place({"--quiet", "-o", svg, "--color-by", "magnitude", "--colorbar"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string const written = read_file(svg);
    std::size_t strokes = 0;
    // The # in the pattern leaves out named colours such as the bar's black outline.
    for (std::size_t at = written.find("stroke=\"#"); at != std::string::npos;
         at = written.find("stroke=\"#", at + 1)) {
        // 16 characters span the whole attribute with its closing quote.
        EXPECT_EQ(written.substr(at, 16), "stroke=\"#440154\"");
        ++strokes;
    }
    // The loop above would pass without checking anything if the picture had no coloured stroke.
    EXPECT_GT(strokes, 0u);
    EXPECT_EQ(written.find("<linearGradient"), std::string::npos);
    EXPECT_NE(written.find("fill=\"#440154\" stroke=\"black\""), std::string::npos) << "the bar";
    std::size_t const label = written.find("<text");
    // Has to stop the test: npos + 1 wraps to 0, so the next search would start over from the
    // beginning.
    ASSERT_NE(label, std::string::npos);
    EXPECT_EQ(written.find("<text", label + 1), std::string::npos) << "one label";
    // The label reads exactly 1, with no trace of the rounding in the samples.
    EXPECT_NE(written.find("dy=\"0.35em\">1</text>", label), std::string::npos);
}

TEST_F(FigureCli, NothingRequestedIsSaidOnStandardErrorAndSucceeds) {
    ChildResult const result = place({});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    // Compares only the start, so the program may say more after this line.
    EXPECT_TRUE(result.err.starts_with("corvane-place: nothing written: name an output with -o FILE (see --help)\n"))
        << result.err;
}

// One wrong command line. The name becomes the end of the test's name, so it must be unique in the
// table and use only letters, digits and underscores. The message leaves out the program's prefix
// and the final newline, which the test adds.
struct FigureUsageCase {
    char const* name;
    std::vector<std::string> args;
    char const* message;
};

// WithParamInterface rather than TestWithParam, because FigureCli already derives from Test and
// the latter would bring in a second Test base.
class FigureCliUsage : public FigureCli, public ::testing::WithParamInterface<FigureUsageCase> {};

TEST_P(FigureCliUsage, ExitsWithTwoAndNamesTheProblem) {
    FigureUsageCase const& c = GetParam();
    ChildResult const result = place(c.args);
    EXPECT_EQ(result.exit_code, 2);
    // Compares all of standard error, so a second complaint or a usage text after the message
    // would fail the case.
    EXPECT_EQ(result.err, std::string("corvane-place: ") + c.message + "\n");
    // A default-constructed directory_iterator is the end iterator, so equality means the
    // directory is empty.
    EXPECT_EQ(fs::directory_iterator(dir_.path()), fs::directory_iterator()) << "nothing may be written";
}

// Several cases sit next to a form that is accepted elsewhere: none is a background but not a line
// colour, and --range wants MIN strictly below MAX while --line-width-range allows the two to be
// equal. The attached form --range=1,x is split at the comma, so its message quotes '1' and 'x'
// separately. A range that lacks a value altogether gets the short message without "got". The
// lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, FigureCliUsage,
    ::testing::Values(
        FigureUsageCase{"unknown_extension",
                        {"-o", "x.jpg"},
                        "-o 'x.jpg': unknown file type; the known extensions are .png .pdf .svg .eps .vtk .stl .txt"},
        FigureUsageCase{"no_extension",
                        {"-o", "out"},
                        "-o 'out': unknown file type; the known extensions are .png .pdf .svg .eps .vtk .stl .txt"},
        FigureUsageCase{"o_without_file", {"-o"}, "-o needs a file name"},
        FigureUsageCase{
            "bad_colour", {"--color", "reddish"}, "--color must be a CSS colour name or #rrggbb, got 'reddish'"},
        FigureUsageCase{"colour_none", {"--color", "none"}, "--color must be a CSS colour name or #rrggbb, got 'none'"},
        FigureUsageCase{"bad_background",
                        {"--background", "#12"},
                        "--background must be a CSS colour name, #rrggbb, none or magnitude, got '#12'"},
        FigureUsageCase{"unknown_colormap",
                        {"--color-by", "magnitude", "--colormap", "jet"},
                        "--colormap must be one of viridis|magma|inferno|plasma|cividis|gray, got 'jet'"},
        FigureUsageCase{"colour_by_nothing",
                        {"--color-by", ""},
                        "--color-by must be magnitude or the name of a scalar of the input file, got ''"},
        FigureUsageCase{"width_by_nothing",
                        {"--line-width-by", ""},
                        "--line-width-by must be magnitude or the name of a scalar of the input file, got ''"},
        FigureUsageCase{"range_reversed",
                        {"--color-by", "magnitude", "--range", "2", "1"},
                        "--range needs two numbers MIN MAX with MIN below MAX, got '2' '1'"},
        FigureUsageCase{"range_one_value", {"--range", "2"}, "--range needs two numbers MIN MAX"},
        FigureUsageCase{"range_attached",
                        {"--color-by", "magnitude", "--range=1,x"},
                        "--range needs two numbers MIN MAX with MIN below MAX, got '1' 'x'"},
        FigureUsageCase{"width_too_small",
                        {"--width", "10"},
                        "--width must be a whole number of pixels between 16 and 20000, got '10'"},
        FigureUsageCase{"width_fraction",
                        {"--width", "100.5"},
                        "--width must be a whole number of pixels between 16 and 20000, got '100.5'"},
        FigureUsageCase{
            "line_width_zero", {"--line-width", "0"}, "--line-width must be a number between 0.01 and 100, got '0'"},
        FigureUsageCase{"arrow_spacing_negative",
                        {"--arrows", "--arrow-spacing", "-4"},
                        "--arrow-spacing must be a positive number, got '-4'"},
        FigureUsageCase{
            "colorbar_alone", {"--colorbar"}, "--colorbar needs --color-by magnitude or --background magnitude"},
        FigureUsageCase{"colormap_alone",
                        {"--colormap", "magma"},
                        "--colormap needs --color-by magnitude or --background magnitude"},
        FigureUsageCase{"arrow_spacing_alone", {"--arrow-spacing", "40"}, "--arrow-spacing needs --arrows"},
        FigureUsageCase{"flag_with_value", {"--arrows=yes"}, "--arrows takes no value"},
        FigureUsageCase{"repeated_style", {"--width", "100", "--width", "200"}, "--width is given more than once"},
        FigureUsageCase{"axes_with_value", {"--axes=yes"}, "--axes takes no value"},
        FigureUsageCase{"xlabel_alone", {"--xlabel", "x (m)"}, "--xlabel needs --axes"},
        FigureUsageCase{"ylabel_alone", {"--ylabel", "y (m)"}, "--ylabel needs --axes"},
        FigureUsageCase{"title_alone", {"--title", "Wake"}, "--title needs --axes"},
        FigureUsageCase{"xlabel_without_text", {"--axes", "--xlabel"}, "--xlabel needs a text"},
        FigureUsageCase{"title_of_two_lines",
                        {"--axes", "--title", "Wake\nat Re 100"},
                        "--title must be one line of UTF-8 text, got 'Wake\nat Re 100'"},
        FigureUsageCase{
            "ylabel_not_utf8", {"--axes", "--ylabel", "\xff"}, "--ylabel must be one line of UTF-8 text, got '\xff'"},
        FigureUsageCase{
            "repeated_title", {"--axes", "--title", "a", "--title", "b"}, "--title is given more than once"},
        FigureUsageCase{"bad_mask_colour",
                        {"--mask-color", "landish"},
                        "--mask-color must be a CSS colour name, #rrggbb or none, got 'landish'"},
        FigureUsageCase{"colorbar_label_alone",
                        {"--color-by", "magnitude", "--colorbar-label", "speed"},
                        "--colorbar-label needs --colorbar"},
        FigureUsageCase{
            "width_range_alone", {"--line-width-range", "0.5", "2"}, "--line-width-range needs --line-width-by"},
        FigureUsageCase{"width_range_reversed",
                        {"--line-width-by", "magnitude", "--line-width-range", "2", "1"},
                        "--line-width-range needs two widths MIN MAX between 0.01 and 100, MIN not above MAX, got "
                        "'2' '1'"},
        FigureUsageCase{"width_range_in_one_argument",
                        {"--line-width-by", "magnitude", "--line-width-range", "0.5,x"},
                        "--line-width-range needs two widths MIN MAX between 0.01 and 100, MIN not above MAX, got "
                        "'0.5' 'x'"},
        FigureUsageCase{"width_range_attached_zero",
                        {"--line-width-by", "magnitude", "--line-width-range=0,1"},
                        "--line-width-range needs two widths MIN MAX between 0.01 and 100, MIN not above MAX, got "
                        "'0' '1'"},
        FigureUsageCase{"width_by_and_taper",
                        {"--line-width-by", "magnitude", "--taper"},
                        "--line-width-by and --taper do not go together"},
        FigureUsageCase{"width_by_and_line_width",
                        {"--line-width-by", "magnitude", "--line-width", "1"},
                        "--line-width and --line-width-by do not go together (widths by a quantity take "
                        "--line-width-range)"},
        FigureUsageCase{"magnitude_background_and_colour_by_name",
                        {"--background", "magnitude", "--color-by", "temp"},
                        "--background magnitude and --color-by NAME do not go together: they would share one "
                        "colormap"},
        FigureUsageCase{"classic_eps_colour",
                        {"--eps", "x.eps", "--color-by", "magnitude"},
                        "--color-by styles pictures (PNG, PDF, SVG, EPS) and none is written: 'x.eps' is a classic "
                        "EPS"},
        FigureUsageCase{"classic_tapered_eps_arrows",
                        {"--eps-tapered", "x.eps", "--arrows"},
                        "--arrows styles pictures (PNG, PDF, SVG, EPS) and none is written: 'x.eps' is a classic "
                        "tapered EPS"},
        FigureUsageCase{"style_without_picture",
                        {"--vtk", "x.vtk", "--stl", "x.stl", "--color", "red"},
                        "--color styles pictures (PNG, PDF, SVG, EPS) and none is written: 'x.vtk' is a VTK file"},
        FigureUsageCase{"taper_for_the_plain_eps",
                        {"--eps", "-", "--taper"},
                        "--taper styles pictures (PNG, PDF, SVG, EPS) and none is written: standard output is a "
                        "classic EPS"}),
    [](auto const& info) { return std::string(info.param.name); });

// Uses no fixture, since this program needs no input field here. The whole line is compared, so
// the expected text has to change together with the program's version.
TEST(MakeFieldCli, PrintsItsVersion) {
    TempDir dir;
    ChildResult const result = run(dir, CORVANE_MAKE_FIELD_BINARY, {"--version"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "corvane-make-field 1.0.0\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace corvane
