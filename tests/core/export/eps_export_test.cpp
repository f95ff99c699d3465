#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/eps_export.h"
#include "export_test_helpers.h"

namespace corvane {
namespace {

using testing::domain_of_size;
using testing::lines_of;
using testing::PlacementData;
using testing::straight_streamline;
using testing::written_by;

std::string eps_of(PlacementData const& data) { return written_by(write_eps, data); }
std::string tapered_eps_of(PlacementData const& data) { return written_by(write_eps_tapered, data); }

bool ends_with(std::string const& s, std::string_view suffix) { return s.ends_with(suffix); }

TEST(EpsExport, ThreePointStreamlineGivesTwoSegments) {
    PlacementData const data{domain_of_size(512.0, 256.0), {{{10.0, 20.0}, {11.0, 20.5}, {12.0, 21.0}}}};
    EXPECT_EQ(eps_of(data),
              "%!PS-Adobe-2.0 EPSF-2.0\n"
              "%%BoundingBox: 0 0 512 256\n"
              "gsave\n"
              "/L {moveto lineto stroke} bind def\n"
              "0.5 setlinewidth\n"
              "0 0 0 setrgbcolor\n"
              "10 20 11 20.5 L\n"
              "11 20.5 12 21 L\n"
              "grestore\n"
              "showpage\n");
}

TEST(EpsExport, BoundingBoxIsTheDomainSize) {
    PlacementData const data{domain_of_size(512.0, 2.0 / 3.0 * 512.0), {}};
    EXPECT_EQ(lines_of(eps_of(data)).at(1), "%%BoundingBox: 0 0 512 341.333");
}

TEST(EpsExport, OnePointStreamlineDrawsNothing) {
    PlacementData const data{domain_of_size(512.0, 512.0), {{{5.0, 5.0}}, straight_streamline(3), {{7.0, 7.0}}}};
    // 6 header lines, 2 segments of the three-point streamline, 2 trailer lines.
    EXPECT_EQ(lines_of(eps_of(data)).size(), 10u);
}

TEST(EpsExport, SegmentsAreRelativeToTheLowerLeftCorner) {
    PlacementData const data{{{100.0, 50.0}, {612.0, 306.0}}, {{{110.0, 70.0}, {111.0, 70.5}}}};
    auto const lines = lines_of(eps_of(data));
    EXPECT_EQ(lines.at(1), "%%BoundingBox: 0 0 512 256");
    EXPECT_EQ(lines.at(6), "10 20 11 20.5 L");
}

TEST(EpsExport, CoordinatesInSixSignificantDigits) {
    PlacementData const data{domain_of_size(512.0, 512.0), {{{123.456789, 1.0}, {2.0, 123.456789}}}};
    EXPECT_EQ(lines_of(eps_of(data)).at(6), "123.457 1 2 123.457 L");
    EXPECT_EQ(lines_of(tapered_eps_of(data)).at(8), "123.457 1 2 123.457 L");
}

TEST(TaperedEpsExport, LayoutOfOneStreamline) {
    // The bounding box stays 512 by 512 on a 512 x 256 domain. n = 3 gives q = 0:
    // every width is 0.1.
    PlacementData const data{domain_of_size(512.0, 256.0), {{{10.0, 20.0}, {11.0, 20.5}, {12.0, 21.0}}}};
    EXPECT_EQ(tapered_eps_of(data),
              "%!PS-Adobe-2.0 EPSF-2.0\n"
              "%%BoundingBox: 0 0 512.0 512.0\n"
              "gsave\n"
              "/L {moveto lineto stroke} bind def\n"
              "0 0 0 setrgbcolor\n"
              " newpath\n"
              "%nouvelle strealines \n"
              "0.1 setlinewidth\n"
              "10 20 11 20.5 L\n"
              "0.1 setlinewidth\n"
              "11 20.5 12 21 L\n"
              "0.1 setlinewidth\n"
              "grestore\n"
              "showpage\n");
}

TEST(TaperedEpsExport, OnePointStreamlineKeepsItsThreeLines) {
    PlacementData const data{domain_of_size(512.0, 512.0), {{{5.0, 5.0}}}};
    auto const lines = lines_of(tapered_eps_of(data));
    ASSERT_EQ(lines.size(), 10u);  // 5 header lines, 3 for the streamline, 2 trailer lines
    EXPECT_EQ(lines[5], " newpath");
    EXPECT_EQ(lines[6], "%nouvelle strealines ");
    EXPECT_EQ(lines[7], "0.1 setlinewidth");
}

TEST(TaperedEpsExport, CoordinatesAreRoundedToSinglePrecision) {
    // The double nearest 0.1234565 is 0.12345649999999999680...: %g gives
    // 0.123456. The float nearest it is 0.12345650047063828 (a float has
    // 24 significant bits, spacing 2^-27 ~ 7.5e-9 there), which %g rounds
    // up to 0.123457.
    PlacementData const data{domain_of_size(512.0, 512.0), {{{0.1234565, 1.0}, {2.0, 3.0}}}};
    EXPECT_EQ(lines_of(eps_of(data)).at(6), "0.123456 1 2 3 L");
    EXPECT_EQ(lines_of(tapered_eps_of(data)).at(8), "0.123457 1 2 3 L");
}

struct TaperCase {
    char const* name;
    std::size_t points;
    // The width lines after the segments, worked out from the rule by hand.
    std::vector<std::string> widths_after_segments;
};

class TaperedWidths : public ::testing::TestWithParam<TaperCase> {};

TEST_P(TaperedWidths, WidthLinesFollowTheSegments) {
    TaperCase const& c = GetParam();
    PlacementData const data{domain_of_size(512.0, 512.0), {straight_streamline(c.points)}};
    auto const lines = lines_of(tapered_eps_of(data));
    // Header 5 lines, " newpath", the comment, the first width, then pairs.
    ASSERT_EQ(lines.size(), 5u + 3u + 2u * (c.points - 1) + 2u);
    EXPECT_EQ(lines[7], "0.1 setlinewidth");
    std::vector<std::string> widths;
    for (std::size_t k = 0; k + 1 < c.points; ++k) {
        EXPECT_TRUE(ends_with(lines[8 + 2 * k], " L")) << lines[8 + 2 * k];
        std::string const& width_line = lines[9 + 2 * k];
        ASSERT_TRUE(ends_with(width_line, " setlinewidth")) << width_line;
        widths.push_back(width_line.substr(0, width_line.size() - std::string_view(" setlinewidth").size()));
    }
    EXPECT_EQ(widths, c.widths_after_segments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TaperedWidths,
    ::testing::Values(
        // n < 4: q = 0, the infinite step is clamped to 0.1 at once.
        TaperCase{"two_points", 2, {"0.1"}},
        // n = 4: q = 1, inc = 1.8; no point k >= 2 has k <= 1; k = 4 > 3 falls and clamps.
        TaperCase{"four_points", 4, {"0.1", "0.1", "0.1"}},
        // n = 8: q = 2, inc = 0.9; k = 2 climbs to 1; k = 3..6 hold; k = 7, 8 fall and clamp to 0.1.
        TaperCase{"eight_points", 8, {"1", "1", "1", "1", "1", "0.1", "0.1"}},
        // n = 12: q = 3, inc = 0.6; k = 2, 3 climb to 0.7, 1.3; k = 4..9 hold;
        // k = 10 falls to 0.7, k = 11 to 0.1, k = 12 clamps at 0.1.
        TaperCase{"twelve_points", 12, {"0.7", "1.3", "1.3", "1.3", "1.3", "1.3", "1.3", "1.3", "0.7", "0.1", "0.1"}},
        // n = 40: q = 10, inc = 0.18; the climb ends at 0.1 + 9 * 0.18 = 1.72 after point 10,
        // holds to point 30 and is back at 0.1 by point 39.
        TaperCase{"forty_points", 40, {"0.28", "0.46", "0.64", "0.82", "1",    "1.18", "1.36", "1.54", "1.72", "1.72",
                                       "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72",
                                       "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.72", "1.54",
                                       "1.36", "1.18", "1",    "0.82", "0.64", "0.46", "0.28", "0.1",  "0.1"}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(TaperedEpsExport, EveryStreamlineStartsThin) {
    PlacementData const data{domain_of_size(512.0, 512.0), {straight_streamline(8), straight_streamline(8)}};
    auto const lines = lines_of(tapered_eps_of(data));
    // First streamline: lines 5..7 then 7 pairs = 14 lines, so the second starts at 22.
    ASSERT_GT(lines.size(), 24u);
    EXPECT_EQ(lines[22], " newpath");
    EXPECT_EQ(lines[24], "0.1 setlinewidth");
}

}  // namespace
}  // namespace corvane
