/*
 * Reads the exported SVG back as a tree of elements and compares it with the placement that went
 * in. Each structural test writes a placement to a string, parses it strictly, checks the root and
 * its flipping group through one shared helper, then looks at the children: a polyline per
 * streamline in the plain form, a group of line segments per streamline in the tapered one. Points
 * are compared in the domain's upward y direction, because the flip sits in the group's transform
 * and not in the coordinates. The last test passes both forms to an external renderer and reads
 * the picture's size from its PNG output.
 */
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/svg_export.h"
#include "export_test_helpers.h"
#include "support/temp_dir.h"
#include "tiny_xml.h"

namespace corvane {
namespace {

using testing::PlacementData;
using testing::XmlElement;
using testing::domain_of_size;
using testing::straight_streamline;
using testing::written_by;

// A parse error is recorded without ending the test, and the caller then gets an empty element.
// The text that written_by returns for a failed writer ends up here too: "<writer reported
// failure>" breaks off at "reported", which has no quoted value.
XmlElement parsed(std::string const& svg) {
    testing::TinyXmlParser parser(svg);
    XmlElement root = parser.parse_document();
    EXPECT_EQ(parser.error(), "") << svg.substr(0, 400);
    return root;
}

// Splits a points attribute: "10,20 11,21" gives (10, 20) and (11, 21). The loop stops at the
// first failed read, so the check for the end of the text afterwards tells a finished list from
// one stopped by something that is not a number.
std::vector<Point2> points_of(std::string const& list) {
    std::vector<Point2> points;
    std::istringstream in(list);
    double x, y;
    char comma;
    while (in >> x >> comma >> y) {
        EXPECT_EQ(comma, ',');
        points.emplace_back(x, y);
    }
    EXPECT_TRUE(in.eof()) << list;
    return points;
}

// Compares without a tolerance. That works because the test coordinates, such as 100.25 or 20.5,
// are exact in binary and need no more than six digits, so printing and reading them loses
// nothing.
bool same_points(std::vector<Point2> const& a, std::vector<Point2> const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// The root and its one flipping group, checked the same way for both kinds.
XmlElement const& drawing_group(XmlElement const& root, std::string const& size_w, std::string const& size_h) {
    // These checks do not abort, since a function that returns a value cannot use the fatal ASSERT
    // forms. The reference returned points into root, which must outlive it.
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attribute("width"), size_w);
    EXPECT_EQ(root.attribute("height"), size_h);
    EXPECT_EQ(root.attribute("viewBox"), "0 0 " + size_w + " " + size_h);
    EXPECT_EQ(root.children.size(), 1u);
    // Static, so that the reference stays valid after the return; it stands in for the group when
    // front() on an empty list would be undefined.
    static XmlElement const none;
    if (root.children.empty()) return none;
    XmlElement const& group = root.children.front();
    EXPECT_EQ(group.name, "g");
    // translate(0, H) scale(1, -1) maps domain y to H - y: y points up.
    EXPECT_EQ(group.attribute("transform"), "translate(0," + size_h + ") scale(1,-1)");
    EXPECT_EQ(group.attribute("fill"), "none");
    EXPECT_EQ(group.attribute("stroke"), "black");
    return group;
}

TEST(SvgExport, OnePolylinePerStreamline) {
    std::vector<Point2> const three{{10.0, 20.0}, {11.0, 20.5}, {12.0, 21.0}};
    std::vector<Point2> const one{{300.0, 100.25}};
    PlacementData const data{domain_of_size(512.0, 256.0), {three, one, straight_streamline(5)}};
    XmlElement const root = parsed(written_by(write_svg, data));
    XmlElement const& group = drawing_group(root, "512", "256");
    EXPECT_EQ(group.attribute("stroke-width"), "0.5");
    EXPECT_EQ(group.attribute("stroke-linejoin"), "round");
    ASSERT_EQ(group.children.size(), 3u);
    for (XmlElement const& polyline : group.children) EXPECT_EQ(polyline.name, "polyline");
    EXPECT_TRUE(same_points(points_of(group.children[0].attribute("points")), three));
    EXPECT_TRUE(same_points(points_of(group.children[1].attribute("points")), one));
    EXPECT_TRUE(same_points(points_of(group.children[2].attribute("points")), straight_streamline(5)));
}

TEST(SvgExport, PointsAreRelativeToTheLowerLeftCornerOfANonSquareDomain) {
    // Domain (100, 50) .. (612, 50 + 341.333...): (110, 70) becomes (10, 20).
    double const height = 2.0 / 3.0 * 512.0;
    // The height prints as 341.333, six digits of 341.3333..., in width, viewBox and transform
    // alike. The points are 110 - 100 = 10 and 70 - 50 = 20, with y not yet flipped.
    PlacementData const data{{{100.0, 50.0}, {612.0, 50.0 + height}}, {{{110.0, 70.0}, {111.0, 71.0}}}};
    XmlElement const root = parsed(written_by(write_svg, data));
    XmlElement const& group = drawing_group(root, "512", "341.333");
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0].attribute("points"), "10,20 11,21");
}

TEST(SvgExport, EmptyPlacementIsAnEmptyDrawing) {
    // Taller than wide, so that swapping width and height would show.
    XmlElement const root = parsed(written_by(write_svg, PlacementData{domain_of_size(256.0, 512.0), {}}));
    EXPECT_TRUE(drawing_group(root, "256", "512").children.empty());
}

struct TaperedSvgCase {
    char const* name;
    std::size_t points;
    // Widths of the segments in order: those of the tapered PostScript file,
    // where the segment into point k uses the width reached at point k - 1.
    std::vector<std::string> segment_widths;
};

class TaperedSvg : public ::testing::TestWithParam<TaperedSvgCase> {};

TEST_P(TaperedSvg, OneGroupPerStreamlineOneLinePerSegment) {
    TaperedSvgCase const& c = GetParam();
    std::vector<Point2> const streamline = straight_streamline(c.points);
    // The second streamline has a single point: it must still get its group, but with no line in
    // it.
    PlacementData const data{domain_of_size(512.0, 512.0), {streamline, {{1.0, 2.0}}}};
    XmlElement const root = parsed(written_by(write_svg_tapered, data));
    XmlElement const& group = drawing_group(root, "512", "512");
    EXPECT_EQ(group.attribute("stroke-linecap"), "round");
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_TRUE(group.children[1].children.empty()) << "a one-point streamline has no segment";

    XmlElement const& lines = group.children[0];
    EXPECT_EQ(lines.name, "g");
    // n points make n - 1 segments. This has to be fatal, because the loop below reads
    // streamline[k + 1], which stays in range only while k is at most n - 2.
    ASSERT_EQ(lines.children.size(), c.points - 1);
    std::vector<std::string> widths;
    for (std::size_t k = 0; k < lines.children.size(); ++k) {
        XmlElement const& line = lines.children[k];
        EXPECT_EQ(line.name, "line");
        EXPECT_EQ(std::stod(line.attribute("x1")), streamline[k].x);
        EXPECT_EQ(std::stod(line.attribute("y1")), streamline[k].y);
        EXPECT_EQ(std::stod(line.attribute("x2")), streamline[k + 1].x);
        EXPECT_EQ(std::stod(line.attribute("y2")), streamline[k + 1].y);
        // Kept as text, so that the printed digits are compared and binary noise in a summed width
        // would show.
        widths.push_back(line.attribute("stroke-width"));
    }
    EXPECT_EQ(widths, c.segment_widths);
}

// In the cases with a given q the widest value is 0.1 + (q - 1) * inc: 0.1 + 0.9 = 1 for q = 2,
// and 0.1 + 2 * 0.6 = 1.3 for q = 3. Each list holds one width fewer than there are points.
INSTANTIATE_TEST_SUITE_P(
    Table, TaperedSvg,
    ::testing::Values(
        TaperedSvgCase{"three_points", 3, {"0.1", "0.1"}},
        // q = 1: nothing climbs.
        TaperedSvgCase{"four_points", 4, {"0.1", "0.1", "0.1"}},
        // q = 2, inc = 0.9: widths reached at points 1..7 are 0.1, 1, 1, 1, 1, 1, 0.1.
        TaperedSvgCase{"eight_points", 8, {"0.1", "1", "1", "1", "1", "1", "0.1"}},
        // q = 3, inc = 0.6: 0.1, 0.7, then 1.3 for points 3..9, then 0.7, 0.1.
        TaperedSvgCase{"twelve_points", 12,
                       {"0.1", "0.7", "1.3", "1.3", "1.3", "1.3", "1.3", "1.3", "1.3", "0.7", "0.1"}}),
    [](auto const& info) { return std::string(info.param.name); });

// librsvg is the reference renderer here: it must accept both files and
// size the picture from the domain.
TEST(SvgExport, RendersWithRsvgConvert) {
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert not installed";
    testing::TempDir dir;
    PlacementData const data{domain_of_size(512.0, 256.0), {straight_streamline(40), straight_streamline(3)}};
    for (auto writer : {write_svg, write_svg_tapered}) {
        testing::write_file(dir.file("in.svg"), written_by(writer, data));
        std::string const command =
            "rsvg-convert -o '" + dir.file("out.png") + "' '" + dir.file("in.svg") + "' 2>'" + dir.file("err") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << testing::read_file(dir.file("err"));
        std::string const png = testing::read_file(dir.file("out.png"));
        // The size fields end at byte 24; a shorter file would make the comparison below
        // meaningless, or make substr throw.
        ASSERT_GE(png.size(), 24u);
        // The PNG header: 8 signature bytes, the IHDR length and tag, then
        // width and height as big-endian 32-bit numbers: 512 = 0x200, 256 = 0x100.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\0\0\0\x01\0", 8));
    }
}

} // namespace
} // namespace corvane
