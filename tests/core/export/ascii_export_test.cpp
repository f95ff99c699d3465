/*
 * Checks the text write_ascii produces for small placements built by hand. Each test passes a
 * domain box and its streamlines through ascii_of, then compares the whole text, one line or the
 * number of lines. Together they fix the order of the layout, the rounding of numbers and the
 * shift of points to the domain's corner.
 */
#include <gtest/gtest.h>

#include "export/ascii_export.h"
#include "export_test_helpers.h"

namespace corvane {
namespace {

using testing::domain_of_size;
using testing::lines_of;
using testing::PlacementData;
using testing::written_by;

std::string ascii_of(PlacementData const& data) { return written_by(write_ascii, data); }

TEST(AsciiExport, TwoStreamlinesOfThreeAndOnePoints) {
    PlacementData const data{domain_of_size(512.0, 256.0),
                             {{{10.0, 20.0}, {11.0, 20.5}, {12.0, 21.0}}, {{300.0, 100.25}}}};
    // size line, count 2, (count 3 + 3 points), (count 1 + 1 point): 8 lines.
    EXPECT_EQ(ascii_of(data),
              "512 256\n"
              "2\n"
              "3\n"
              "10 20\n"
              "11 20.5\n"
              "12 21\n"
              "1\n"
              "300 100.25\n");
}

TEST(AsciiExport, FirstLineIsTheDomainSizeInGeneralNotation) {
    // A 3 by 2 grid: height = 2/3 * 512 = 341.333...
    PlacementData const data{domain_of_size(512.0, 2.0 / 3.0 * 512.0), {}};
    // A placement without streamlines still writes its count line, so a reader always finds a
    // number there.
    EXPECT_EQ(ascii_of(data), "512 341.333\n0\n");
}

TEST(AsciiExport, PointsInSixSignificantDigits) {
    PlacementData const data{domain_of_size(512.0, 512.0), {{{12.3456789, 200.0}}}};
    // Index 3 is the first point: the size, the streamline count and the point count come before
    // it.
    EXPECT_EQ(lines_of(ascii_of(data)).at(3), "12.3457 200");
}

TEST(AsciiExport, PointsAreRelativeToTheLowerLeftCorner) {
    // Domain (100, 50) .. (612, 306): size 512 x 256; (110, 70) - (100, 50) = (10, 20).
    PlacementData const data{{{100.0, 50.0}, {612.0, 306.0}}, {{{110.0, 70.0}}}};
    EXPECT_EQ(ascii_of(data), "512 256\n1\n1\n10 20\n");
}

TEST(AsciiExport, LineCountFollowsTheStreamlines) {
    // 1 + 1 + sum over streamlines of (1 + n): for n = 5, 1, 200 that is 2 + 6 + 2 + 201 = 211.
    PlacementData const data{
        domain_of_size(512.0, 512.0),
        {testing::straight_streamline(5), testing::straight_streamline(1), testing::straight_streamline(200)}};
    EXPECT_EQ(lines_of(ascii_of(data)).size(), 211u);
}

}  // namespace
}  // namespace corvane
