/*
 * Parses the written legacy VTK file back into points and index lists and compares them with the
 * placement. The reader goes through header, points and lines in file order and stops with an
 * error text at the first section or point that does not fit, so each test checks that text before
 * it trusts the data. Coordinates are compared exactly, which needs the file to hold enough digits
 * to restore each double.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/vtk_export.h"
#include "export_test_helpers.h"

namespace corvane {
namespace {

using testing::domain_of_size;
using testing::PlacementData;
using testing::written_by;

// The legacy file read back by the rules of its format, independently of the
// writer's layout: sections are found by keyword, numbers by whitespace.
struct VtkPolyData {
    std::vector<std::string> header;  // version, title, encoding, dataset lines
    std::vector<Point2> points;
    std::vector<std::vector<std::size_t>> lines;
    std::string error;
};

VtkPolyData read_back(std::string const& text) {
    VtkPolyData result;
    std::istringstream in(text);
    std::string line;
    // The header is read by whole lines, since a title may contain spaces; from there on the
    // reader goes by whitespace.
    for (int i = 0; i < 4 && std::getline(in, line); ++i) result.header.push_back(line);
    std::string keyword, type;
    std::size_t count = 0, size = 0;
    if (!(in >> keyword >> count >> type) || keyword != "POINTS" || type != "double") {
        result.error = "no POINTS section";
        return result;
    }
    for (std::size_t i = 0; i < count; ++i) {
        double x, y, z;
        // The placement is flat, so any z other than zero is an error.
        if (!(in >> x >> y >> z) || z != 0.0) {
            result.error = "bad point " + std::to_string(i);
            return result;
        }
        result.points.emplace_back(x, y);
    }
    if (!(in >> keyword >> count >> size) || keyword != "LINES") {
        result.error = "no LINES section";
        return result;
    }
    std::size_t numbers_read = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t n;
        in >> n;
        std::vector<std::size_t> cell(n);
        for (auto& index : cell) in >> index;
        // The size in the LINES header counts each cell's leading count as well as its indices:
        // cells of 3, 1 and 2 points take 4 + 2 + 3 = 9 numbers.
        numbers_read += 1 + n;
        result.lines.push_back(std::move(cell));
    }
    std::string rest;
    // Reading one more word must fail; if it succeeds, there is text after the last cell.
    if (!in || numbers_read != size || (in >> rest)) result.error = "LINES size or trailing text wrong";
    return result;
}

TEST(VtkExport, PolylinesReadBackAsWritten) {
    // Coordinates that %g would round: the file keeps them exactly.
    std::vector<Point2> const first{{10.0, 20.0}, {11.123456789, 20.5}, {12.0, 341.3333333333333}};
    std::vector<Point2> const second{{300.0, 100.25}};
    std::vector<Point2> const third{{1.0 / 3.0, 2.0}, {4.0, 5.0}};
    // The lower left corner is at the origin, so making points relative to it changes no digit and
    // they can be compared with the input.
    PlacementData const data{domain_of_size(512.0, 2.0 / 3.0 * 512.0), {first, second, third}};
    VtkPolyData const vtk = read_back(written_by(write_vtk, data));
    ASSERT_EQ(vtk.error, "");
    ASSERT_EQ(vtk.header.size(), 4u);
    EXPECT_EQ(vtk.header[0], "# vtk DataFile Version 3.0");
    EXPECT_FALSE(vtk.header[1].empty());
    EXPECT_EQ(vtk.header[2], "ASCII");
    EXPECT_EQ(vtk.header[3], "DATASET POLYDATA");

    // 3 + 1 + 2 = 6 points; cells index them in placement order.
    std::vector<Point2> all(first);
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    ASSERT_EQ(vtk.points.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(vtk.points[i].x, all[i].x) << "point " << i;
        EXPECT_EQ(vtk.points[i].y, all[i].y) << "point " << i;
    }
    // Indices run on across streamlines: the second starts at 3, after the three points of the
    // first.
    std::vector<std::vector<std::size_t>> const expected{{0, 1, 2}, {3}, {4, 5}};
    EXPECT_EQ(vtk.lines, expected);
}

TEST(VtkExport, PointsAreRelativeToTheLowerLeftCorner) {
    PlacementData const data{{{100.0, 50.0}, {612.0, 306.0}}, {{{110.0, 70.0}}}};
    VtkPolyData const vtk = read_back(written_by(write_vtk, data));
    ASSERT_EQ(vtk.error, "");
    ASSERT_EQ(vtk.points.size(), 1u);
    EXPECT_EQ(vtk.points[0].x, 10.0);
    EXPECT_EQ(vtk.points[0].y, 20.0);
}

TEST(VtkExport, EmptyPlacement) {
    std::string const text = written_by(write_vtk, PlacementData{domain_of_size(512.0, 512.0), {}});
    VtkPolyData const vtk = read_back(text);
    EXPECT_EQ(vtk.error, "");
    EXPECT_TRUE(vtk.points.empty());
    EXPECT_TRUE(vtk.lines.empty());
    // Both sections must be there even with nothing in them, as the reader reports a missing one
    // as an error.
    EXPECT_TRUE(text.ends_with("POINTS 0 double\nLINES 0 0\n")) << text;
}

}  // namespace
}  // namespace corvane
