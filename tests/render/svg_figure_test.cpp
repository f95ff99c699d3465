#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/export/export_test_helpers.h"
#include "core/export/tiny_xml.h"
#include "export/data_coordinates.h"
#include "render/figure.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::domain_of_size;
using testing::PlacementData;
using testing::straight_streamline;
using testing::written_by;
using testing::XmlElement;

// The SVG files of a placement without a field, in today's styles.
bool write_svg(std::ostream& stream, PlacementGeometry const& geometry) {
    return render::write_plain_svg(stream, geometry, false);
}
bool write_svg_tapered(std::ostream& stream, PlacementGeometry const& geometry) {
    return render::write_plain_svg(stream, geometry, true);
}

XmlElement parsed(std::string const& svg) {
    testing::TinyXmlParser parser(svg);
    XmlElement root = parser.parse_document();
    EXPECT_EQ(parser.error(), "") << svg.substr(0, 400);
    return root;
}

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

bool same_points(std::vector<Point2> const& a, std::vector<Point2> const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// The root and its one flipping group, checked the same way for both kinds.
XmlElement const& drawing_group(XmlElement const& root, std::string const& size_w, std::string const& size_h) {
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attribute("width"), size_w);
    EXPECT_EQ(root.attribute("height"), size_h);
    EXPECT_EQ(root.attribute("viewBox"), "0 0 " + size_w + " " + size_h);
    EXPECT_EQ(root.children.size(), 1u);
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
    PlacementData const data{{{100.0, 50.0}, {612.0, 50.0 + height}}, {{{110.0, 70.0}, {111.0, 71.0}}}};
    XmlElement const root = parsed(written_by(write_svg, data));
    XmlElement const& group = drawing_group(root, "512", "341.333");
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0].attribute("points"), "10,20 11,21");
}

// A field on x in [10, 14], y in [-1, 1] (4 data units across 512 domain
// units): the picture keeps its size in domain units; the view box, the
// points and the line width are in data units, y mirrored about the middle.
TEST(SvgExport, DataCoordinatesAreWrittenAsTheyAre) {
    RegularGridField const field(std::vector<Vector2>(15, Vector2{1.0, 0.0}), 5, 3, DataFrame{10.0, -1.0, 1.0, 1.0},
                                 {});
    std::vector<std::vector<Point2>> const streamlines{{{0.0, 0.0}, {128.0, 64.0}, {512.0, 256.0}}};
    std::vector<std::vector<Point2>> storage;
    PlacementGeometry const data =
        geometry_in_data_coordinates(PlacementGeometry{field.bounding_box(), streamlines}, field, storage);
    auto const text = [&](auto writer) {
        std::ostringstream out;
        writer(out, data);
        return out.str();
    };
    std::string const svg = text(write_svg);
    EXPECT_NE(svg.find("width=\"512\" height=\"256\" viewBox=\"10 -1 4 2\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("translate(0,0) scale(1,-1)"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke-width=\"0.00390625\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("points=\"10,-1 11,-0.5 14,1\""), std::string::npos) << svg;
    std::string const tapered = text(write_svg_tapered);
    // The ends' half circles: half the thinnest width, 0.1 domain units.
    EXPECT_NE(tapered.find("d=\"M9.9998"), std::string::npos) << tapered;
    EXPECT_NE(tapered.find("A0.000390625,0.000390625 0 0 0 14.0002,"), std::string::npos) << tapered;
}

TEST(SvgExport, EmptyPlacementIsAnEmptyDrawing) {
    XmlElement const root = parsed(written_by(write_svg, PlacementData{domain_of_size(256.0, 512.0), {}}));
    EXPECT_TRUE(drawing_group(root, "256", "512").children.empty());
}

struct TaperedSvgCase {
    char const* name;
    std::size_t points;
    // The full width of the outline at each point: the width the tapered
    // PostScript file strokes the segment leaving that point with, and for
    // the last point the width reached there.
    std::vector<double> point_widths;
};

class TaperedSvg : public ::testing::TestWithParam<TaperedSvgCase> {};

// "M l0 l1 .. A r,r 0 0 0 R(n-1) L R(n-2) .. R0 A r,r 0 0 0 l0 Z": the left
// side forwards, a half circle, the right side backwards, a half circle.
struct OutlineSides {
    std::vector<Point2> left, right;
    std::vector<double> radii;
};

OutlineSides sides_of(std::string const& d) {
    OutlineSides sides;
    std::istringstream in(d);
    std::string token;
    std::vector<Point2>* side = &sides.left;
    auto pair = [](std::string const& t) {
        std::size_t const comma = t.find(',');
        return Point2{std::stod(t.substr(0, comma)), std::stod(t.substr(comma + 1))};
    };
    while (in >> token) {
        if (token.starts_with('M')) token.erase(0, 1);
        if (token.ends_with('Z')) break;
        if (token.starts_with('A')) {
            sides.radii.push_back(pair(token.substr(1)).x);
            std::string flags;
            in >> flags >> flags >> flags >> token;  // rotation, large arc, sweep, end point
            if (token.ends_with('Z')) break;
            if (side == &sides.left) sides.right.push_back(pair(token));
            side = &sides.right;
            continue;
        }
        if (token == "L") continue;
        side->push_back(pair(token));
    }
    std::reverse(sides.right.begin(), sides.right.end());
    return sides;
}

TEST_P(TaperedSvg, OneFilledOutlinePerStreamline) {
    TaperedSvgCase const& c = GetParam();
    std::vector<Point2> const streamline = straight_streamline(c.points);
    PlacementData const data{domain_of_size(512.0, 512.0), {streamline, {{1.0, 2.0}}}};
    XmlElement const root = parsed(written_by(write_svg_tapered, data));
    ASSERT_EQ(root.children.size(), 1u);
    XmlElement const& group = root.children.front();
    EXPECT_EQ(group.attribute("transform"), "translate(0,512) scale(1,-1)");
    EXPECT_EQ(group.attribute("fill"), "black");
    EXPECT_EQ(group.attribute("stroke"), "none");
    ASSERT_EQ(group.children.size(), 1u) << "a one-point streamline has nothing to fill";
    XmlElement const& path = group.children[0];
    EXPECT_EQ(path.name, "path");
    OutlineSides const sides = sides_of(path.attribute("d"));
    ASSERT_EQ(sides.left.size(), c.points);
    ASSERT_EQ(sides.right.size(), c.points);
    for (std::size_t k = 0; k < c.points; ++k) {
        // Both sides lie across the line, half the width away, to 6 digits.
        double const width = std::hypot(sides.left[k].x - sides.right[k].x, sides.left[k].y - sides.right[k].y);
        EXPECT_NEAR(width, c.point_widths[k], 2e-4) << "point " << k + 1;
        EXPECT_NEAR(0.5 * (sides.left[k].x + sides.right[k].x), streamline[k].x, 1e-4);
        EXPECT_NEAR(0.5 * (sides.left[k].y + sides.right[k].y), streamline[k].y, 1e-4);
    }
    ASSERT_EQ(sides.radii.size(), 2u);
    EXPECT_NEAR(sides.radii[0], 0.5 * c.point_widths.back(), 1e-6);
    EXPECT_NEAR(sides.radii[1], 0.5 * c.point_widths.front(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TaperedSvg,
    ::testing::Values(TaperedSvgCase{"three_points", 3, {0.1, 0.1, 0.1}},
                      // q = 1: nothing climbs.
                      TaperedSvgCase{"four_points", 4, {0.1, 0.1, 0.1, 0.1}},
                      // q = 2, inc = 0.9: widths reached at points 1..8 are 0.1, 1, 1, 1, 1, 1, 0.1, 0.1.
                      TaperedSvgCase{"eight_points", 8, {0.1, 1, 1, 1, 1, 1, 0.1, 0.1}},
                      // q = 3, inc = 0.6: 0.1, 0.7, then 1.3 for points 3..9, then 0.7, 0.1, 0.1.
                      TaperedSvgCase{
                          "twelve_points", 12, {0.1, 0.7, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 0.7, 0.1, 0.1}}),
    [](auto const& info) { return std::string(info.param.name); });

// The exact bytes of the plain file as it has always been written: styles
// added to the figures must leave it alone.
TEST(SvgExport, PlainFileKeepsItsBytes) {
    PlacementData const data{domain_of_size(512.0, 2.0 / 3.0 * 512.0),
                             {{{10.0, 20.0}, {11.0, 20.5}, {12.125, 21.0}}, {{300.0, 100.25}}, {}}};
    EXPECT_EQ(written_by(write_svg, data),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"512\" height=\"341.333\" "
              "viewBox=\"0 0 512 341.333\">\n"
              "<g transform=\"translate(0,341.333) scale(1,-1)\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\" "
              "stroke-linejoin=\"round\">\n"
              "<polyline points=\"10,20 11,20.5 12.125,21\"/>\n"
              "<polyline points=\"300,100.25\"/>\n"
              "<polyline points=\"\"/>\n"
              "</g>\n"
              "</svg>\n");
}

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
        ASSERT_GE(png.size(), 24u);
        // The PNG header: 8 signature bytes, the IHDR length and tag, then
        // width and height as big-endian 32-bit numbers: 512 = 0x200, 256 = 0x100.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\0\0\0\x01\0", 8));
    }
}

}  // namespace
}  // namespace corvane
