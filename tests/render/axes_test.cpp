// Axes: the tick locator and its labels, and the axes' texts as text in the
// PDF (read back by poppler's pdftotext) and the SVG (by xmllint), with room
// for all of them inside the picture in every format.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/ticks.h"
#include "rendered_picture.h"

namespace corvane {
namespace {

// Checks the axes in two stages: the tick locator alone, against a table of intervals, then one
// fully labelled figure written out in several formats. labelled_figure builds that figure and
// expected_texts lists what it must show, so a change to the domain or the labels in one needs the
// matching change in the other. The PDF and SVG tests write the figure into a temporary directory,
// run command-line tools on it through the shell and search what they print. The last test looks
// at pixels instead, and takes the places to search from the figure's own list of texts.
struct TickCase {
    char const* name;
    double low, high;
    // Upper bound on the steps between ticks. Over 0 .. 512 a step of 100 makes 5 intervals, which
    // 9 allows but 4 does not, so there the step becomes 200.
    int max_intervals;
    std::vector<double> values;
    std::vector<std::string> labels;
    // What the labels leave out, as a factor, an added constant or both; empty when the labels are
    // the values themselves. With "1e-5+5" the label "2" stands for 2 * 1e-5 + 5 = 5.00002, and
    // with "+4.5e6" the label "100" stands for 4500100.
    std::string offset;
};

class LocateTicks : public ::testing::TestWithParam<TickCase> {};

// The values are compared as exact doubles, with no tolerance, so the locator has to return the
// very numbers that the table's literals denote.
TEST_P(LocateTicks, RoundStepsAndTheirLabels) {
    TickCase const& c = GetParam();
    render::Ticks const ticks = render::locate_ticks(c.low, c.high, c.max_intervals);
    EXPECT_EQ(ticks.values, c.values);
    EXPECT_EQ(ticks.labels, c.labels);
    EXPECT_EQ(ticks.offset, c.offset);
}

// Each case's name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores. In the last case doubles near 1e8 lie about 1.5e-8 apart, so the upper end is
// the very next double after the lower and no tick fits between them.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateTicks,
    ::testing::Values(
        TickCase{"domain", 0.0, 512.0, 9, {0, 100, 200, 300, 400, 500}, {"0", "100", "200", "300", "400", "500"}, ""},
        TickCase{"domain_few", 0.0, 512.0, 4, {0, 200, 400}, {"0", "200", "400"}, ""},
        TickCase{"unit", 0.0, 1.0, 9, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, ""},
        TickCase{
            "across_zero", -3.7, 12.2, 9, {-2, 0, 2, 4, 6, 8, 10, 12}, {"-2", "0", "2", "4", "6", "8", "10", "12"}, ""},
        TickCase{"thousandths",
                 1e-3,
                 2e-3,
                 9,
                 {0.0010, 0.0012, 0.0014, 0.0016, 0.0018, 0.0020},
                 {"0.0010", "0.0012", "0.0014", "0.0016", "0.0018", "0.0020"},
                 ""},
        TickCase{"three_leading_digits",
                 100.0,
                 100.5,
                 9,
                 {100.0, 100.1, 100.2, 100.3, 100.4, 100.5},
                 {"100.0", "100.1", "100.2", "100.3", "100.4", "100.5"},
                 ""},
        TickCase{"longitude",
                 -180.0,
                 180.0,
                 9,
                 {-150, -100, -50, 0, 50, 100, 150},
                 {"-150", "-100", "-50", "0", "50", "100", "150"},
                 ""},
        // Four shared leading digits: the labels are the differences.
        TickCase{"northing",
                 4500100.0,
                 4500400.0,
                 9,
                 {4500100, 4500150, 4500200, 4500250, 4500300, 4500350, 4500400},
                 {"100", "150", "200", "250", "300", "350", "400"},
                 "+4.5e6"},
        TickCase{"micrometres",
                 0.0,
                 3e-6,
                 9,
                 {0.0, 5e-7, 1e-6, 1.5e-6, 2e-6, 2.5e-6, 3e-6},
                 {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"},
                 "1e-6"},
        TickCase{"both",
                 5.0,
                 5.0001,
                 9,
                 {5.0, 5.00002, 5.00004, 5.00006, 5.00008, 5.0001},
                 {"0", "2", "4", "6", "8", "10"},
                 "1e-5+5"},
        TickCase{"empty", 3.0, 3.0, 9, {}, {}, ""}, TickCase{"too_narrow_for_doubles", 1e8, 1e8 + 1e-8, 9, {}, {}, ""}),
    [](auto const& info) { return std::string(info.param.name); });

// A field's domain in data units, x in [-3.7, 12.2] and y in [100, 115.9],
// with every text the axes can have.
render::FigureResult labelled_figure(std::vector<std::vector<Point2>> const& lines) {
    render::FigureInput input;
    input.geometry = {{{-3.7, 100.0}, {12.2, 115.9}}, lines};
    render::FigureStyle style;
    style.width = 800;
    // The ampersand and the angle brackets are there on purpose: both are special in XML, so the
    // SVG is well formed and gives the texts back only if they were escaped.
    style.axes = {true, "longitude (degrees_east)", "depth & height (m)", "Basin <north>"};
    return render::make_figure(input, style);
}

// Both sides of the domain are 15.9 long and get a step of 2. The x ticks start at -2, the first
// multiple inside -3.7, and the y ticks end at 114 because 116 lies beyond 115.9.
std::vector<std::string> const expected_texts{"-2",
                                              "0",
                                              "2",
                                              "4",
                                              "6",
                                              "8",
                                              "10",
                                              "12",
                                              "100",
                                              "102",
                                              "104",
                                              "106",
                                              "108",
                                              "110",
                                              "112",
                                              "114",
                                              "longitude (degrees_east)",
                                              "depth & height (m)",
                                              "Basin <north>"};

// Whitespace-separated words of a tool's output, and whether all of a text's
// words appear among them.
std::vector<std::string> words_of(std::string const& output) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (char const c : output + ' ') {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// A failing command fails the test, but its output is still returned and the caller goes on. The
// redirection is appended to the command's end, so in a pipeline it applies to the last program.
// Each call overwrites tool.out in the given directory.
std::string tool_output(std::string const& command, testing::TempDir const& dir) {
    std::string const out = dir.file("tool.out");
    int const status = std::system((command + " >'" + out + "' 2>&1").c_str());
    EXPECT_EQ(status, 0) << command << ": " << testing::read_file(out);
    return testing::read_file(out);
}

// Compares word by word, so it does not matter how a tool breaks lines or orders the texts. "depth
// & height (m)" needs "depth", "&", "height" and "(m)" somewhere in the output.
void expect_texts(std::vector<std::string> const& found, char const* where) {
    for (std::string const& text : expected_texts) {
        for (std::string const& word : words_of(text)) {
            EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << where << ": " << word;
        }
    }
}

TEST(Axes, TextsStayTextInPdf) {
    render::FigureResult const built = labelled_figure({});
    ASSERT_TRUE(built) << built.error;
    testing::TempDir dir;
    testing::write_file(dir.file("axes.pdf"), render::figure_bytes(render::FigureFormat::pdf, *built.figure));
    expect_texts(words_of(tool_output("pdftotext '" + dir.file("axes.pdf") + "' -", dir)), "pdftotext");
}

// Stricter than the PDF test: a whole text must come from one element. The sed script strips tags
// before it unescapes, or "<north>" would vanish as a tag, and it unescapes the ampersand last so
// that nothing is unescaped twice.
TEST(Axes, TextsAreSvgTextElements) {
    render::FigureResult const built = labelled_figure({});
    ASSERT_TRUE(built) << built.error;
    testing::TempDir dir;
    testing::write_file(dir.file("axes.svg"), render::figure_bytes(render::FigureFormat::svg, *built.figure));
    // Each <text> element's content on a line of its own, unescaped.
    std::string const texts = tool_output(
        "xmllint --noout '" + dir.file("axes.svg") + "' && xmllint --xpath \"//*[local-name()='text']\" '" +
            dir.file("axes.svg") + "' | sed -e 's/<[^>]*>/\\n/g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\\&/g'",
        dir);
    std::vector<std::string> lines;
    std::string line;
    for (char const c : texts) {
        // Every tag was turned into a line break, so empty lines are common and are skipped.
        if (c != '\n') {
            line += c;
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
    }
    for (std::string const& text : expected_texts)
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << "no <text> element with " << text;
}

// The margin stays paper on every side: the texts have their room inside
// the picture, and something is drawn where each one goes.
TEST(Axes, EveryTextFitsInsideThePicture) {
    std::vector<std::vector<Point2>> const lines{{{-3.0, 101.0}, {11.0, 115.0}}};
    render::FigureResult const built = labelled_figure(lines);
    ASSERT_TRUE(built) << built.error;
    render::Figure const& figure = *built.figure;
    // Ten figure units in pixels, less one pixel of slack for rounding at the margin's inner edge.
    int const margin = static_cast<int>(10.0 * figure.unit() * figure.pixels_per_unit()) - 1;
    for (render::FigureFormat const format :
         {render::FigureFormat::png, render::FigureFormat::pdf, render::FigureFormat::svg}) {
        testing::TempDir dir;
        testing::Picture const picture = testing::rendered(format, figure, dir);
        ASSERT_EQ(picture.error, "");
        // One channel below 200 is enough, so coloured marks count as well as black ones, while
        // faint antialiasing on light paper does not.
        auto const ink = [&](int x, int y) {
            render::Colour const c = picture.at(x, y);
            return c.r < 200 || c.g < 200 || c.b < 200;
        };
        int inked_border = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if ((x < margin || y < margin || x >= picture.width - margin || y >= picture.height - margin) &&
                    ink(x, y))
                    ++inked_border;
        EXPECT_EQ(inked_border, 0) << "format " << static_cast<int>(format);
        for (render::Figure::Text const& text : figure.axes()->texts) {
            // A few pixels round the text's anchor hold some of its ink.
            auto const [ax, ay] = testing::pixel_of(figure, text.at);
            int const reach = static_cast<int>(text.size * figure.pixels_per_unit());
            // Moves the search window left from the anchor in step with align: with reach 10 and
            // align 0.5, dx is -10 and the columns run from ax - 20 to ax. Upward texts are
            // searched round the anchor itself.
            int const dx = text.upwards ? 0 : static_cast<int>(-text.align * 2.0 * reach);
            bool found = false;
            // Both loops test found, so the search stops at the first inked pixel and a later
            // blank one cannot reset it.
            for (int y = ay - reach; y <= ay + reach && !found; ++y)
                for (int x = ax + dx - reach; x <= ax + dx + reach && !found; ++x) found = ink(x, y);
            EXPECT_TRUE(found) << "format " << static_cast<int>(format) << ": no ink near " << text.text;
        }
    }
}

}  // namespace
}  // namespace corvane
