// The quality figures on hand-made placements in a 512 x 512 domain whose
// values can be worked out; the field is uniform along x.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "placement/quality_report.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

RegularGridField along_x() {
    return testing::sampled_field(2, 2, [](double, double) { return Vector2{1.0, 0.0}; });
}

Streamline horizontal(double y) { return {{0.0, y}, {512.0, y}}; }

// Two lines 20 apart at d = 10: every sample of one has the sample straight
// across at 20 = 2 d, and the lines run with the field.
TEST(QualityReport, TwoParallelLinesAKnownDistanceApart) {
    QualityReport const r = quality_report({horizontal(200.0), horizontal(220.0)}, along_x(), 10.0);
    EXPECT_EQ(r.lines, 2);
    EXPECT_DOUBLE_EQ(r.mean_len, 512.0);
    EXPECT_EQ(r.short_frac, 0.0);
    EXPECT_DOUBLE_EQ(r.sp_med, 2.0);
    EXPECT_DOUBLE_EQ(r.sp_p5, 2.0);
    // The farthest grid points are on the top border, 512 - 220 = 292 away.
    EXPECT_DOUBLE_EQ(r.cov_max, 29.2);
    EXPECT_EQ(r.dir_err, 0.0);
    EXPECT_EQ(r.self_close, 0.0);
}

// One line along y = 256 at d = 8. The 513 x 513 grid points of row y lie
// |y - 256| from the line (samples and grid points share the whole x): once
// 0, twice each of 1 to 256. Sorted, value v > 0 fills the places from
// 513 + 1026 (v - 1) on; the 99th percentile sits at 0.99 (513^2 - 1) =
// 260536.32, inside the run of 254 (places 260091 to 261116). Spacing has no
// other line to measure.
TEST(QualityReport, OneLineInASquare) {
    QualityReport const r = quality_report({horizontal(256.0)}, along_x(), 8.0);
    EXPECT_EQ(r.lines, 1);
    EXPECT_DOUBLE_EQ(r.cov_max, 256.0 / 8.0);
    EXPECT_DOUBLE_EQ(r.cov_p99, 254.0 / 8.0);
    EXPECT_TRUE(std::isnan(r.sp_med));
    EXPECT_TRUE(std::isnan(r.sp_p5));
}

struct LengthCase {
    char const* name;
    std::vector<Streamline> streamlines;
    long lines;
    double mean_len;
    double short_frac;
};

void PrintTo(LengthCase const& c, std::ostream* out) { *out << c.name; }

class QualityLengths : public ::testing::TestWithParam<LengthCase> {};

// At d = 10 a line is short below 20.
LengthCase const length_cases[] = {
    // Lone seeds draw nothing and are not lines.
    {"lone_seeds_are_not_lines", {{{5.0, 5.0}}, {{100.0, 100.0}}, horizontal(10.0)}, 1, 512.0, 0.0},
    // 3-4-5 triangles: lengths 5 + 10 = 15 (short), and exactly 20 (not short).
    {"short_below_two_distances", {{{0.0, 0.0}, {3.0, 4.0}, {9.0, 12.0}}, {{0.0, 50.0}, {12.0, 66.0}}}, 2, 17.5, 0.5},
    {"nothing", {}, 0, 0.0, 0.0},
};

TEST_P(QualityLengths, CountsLinesAndTheirLengths) {
    LengthCase const& c = GetParam();
    QualityReport const r = quality_report(c.streamlines, along_x(), 10.0);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_DOUBLE_EQ(r.mean_len, c.mean_len);
    EXPECT_DOUBLE_EQ(r.short_frac, c.short_frac);
}

INSTANTIATE_TEST_SUITE_P(Cases, QualityLengths, ::testing::ValuesIn(length_cases),
                         [](auto const& info) { return std::string(info.param.name); });

// Against the field along x, a segment at angle a has |sin a|: 0.6 for the
// 3-4-5 direction (4 / 5), 1 for a vertical one; the mean is over segments.
TEST(QualityReport, DirectionErrorIsTheMeanSineOverSegments) {
    QualityReport const r =
        quality_report({{{10.0, 10.0}, {13.0, 14.0}}, {{50.0, 10.0}, {50.0, 30.0}}}, along_x(), 10.0);
    EXPECT_DOUBLE_EQ(r.dir_err, (0.8 + 1.0) / 2.0);
}

// A hairpin at d = 10: along y = 100 from x = 0 to 300, up 2, back along
// y = 102 to x = 0; 603 samples at arc 0 to 602. The lower sample at x (arc
// x) has upper samples at x' (arc 602 - x') within 2.5 (0.25 d) for
// |x - x'| <= 1; one of them lies more than 30 (3 d) along the line when
// x + (x - 1) < 572, that is x <= 286: 287 samples, as many above; none of
// the turn.
TEST(QualityReport, SelfCloseCountsSamplesNearTheirOwnLineFarAlongIt) {
    Streamline const hairpin{{0.0, 100.0}, {300.0, 100.0}, {300.0, 102.0}, {0.0, 102.0}};
    QualityReport const r = quality_report({hairpin}, along_x(), 10.0);
    EXPECT_DOUBLE_EQ(r.self_close, 574.0 / 603.0);
}

// A closed orbit meets itself at its join, which is no fault: along a line
// whose ends lie within 1 unit, the way runs across the join.
TEST(QualityReport, AClosedLineIsNotCloseToItselfAtItsJoin) {
    Streamline circle;
    for (int k = 0; k <= 360; ++k) {
        double const a = k * (2.0 * 3.14159265358979323846 / 360.0);
        circle.push_back({256.0 + 100.0 * std::cos(a), 256.0 + 100.0 * std::sin(a)});
    }
    EXPECT_EQ(quality_report({circle}, along_x(), 10.0).self_close, 0.0);
}

// The largest and the 99th percentile of the distances over d.
std::pair<double, double> widest_and_p99(std::vector<double> distances) {
    double const position = 0.99 * static_cast<double>(distances.size() - 1);
    auto const low = static_cast<std::size_t>(position);
    std::sort(distances.begin(), distances.end());
    return {distances.back(),
            distances[low] + (distances[low + 1] - distances[low]) * (position - static_cast<double>(low))};
}

// Coverage against the nearest sample of every grid point, found by trying
// them all. Each short line is two points half a unit apart, so its samples
// are its points. Scattered: some clustered, which leaves most of the square
// a hole, some sharing their x, some on the border. Dense: 12 whole lines at
// y = 0 to 11, whose samples lie at every whole x, so that the nearest of a
// grid point (x, y) above them is (x, 11); a wide hole above so many samples
// is searched point by point.
TEST(QualityReport, CoverageIsTheDistanceFromEveryGridPointToItsNearestSample) {
    for (bool const dense : {false, true}) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> anywhere(0.0, 511.5), cluster(100.0, 140.0), upper(300.0, 511.5);
        std::vector<Streamline> lines;
        auto line_at = [&](double x, double y) { lines.push_back({{x, y}, {x + 0.5, y}}); };
        for (int k = 0; k < 60; ++k) line_at(anywhere(random), dense ? upper(random) : anywhere(random));
        for (int k = 0; k < 100; ++k) line_at(cluster(random), dense ? upper(random) : cluster(random));
        for (int k = 0; k < 10; ++k) line_at(300.25, anywhere(random));
        line_at(0.0, 0.0);
        line_at(511.5, 512.0);
        std::vector<Streamline> const scattered = lines;
        if (dense)
            for (int y = 0; y < 12; ++y) lines.push_back(horizontal(y));
        double const d = 6.0;
        std::vector<double> nearest;
        for (int j = 0; j <= 512; ++j)
            for (int i = 0; i <= 512; ++i) {
                double best = std::numeric_limits<double>::infinity();
                if (dense) best = j <= 11 ? 0.0 : (j - 11.0) * (j - 11.0);
                for (Streamline const& s : scattered)
                    for (Point2 const p : s) best = std::min(best, (i - p.x) * (i - p.x) + (j - p.y) * (j - p.y));
                nearest.push_back(std::sqrt(best) / d);
            }
        auto const [widest, p99] = widest_and_p99(nearest);
        QualityReport const r = quality_report(lines, along_x(), d);
        EXPECT_DOUBLE_EQ(r.cov_max, widest) << (dense ? "dense" : "scattered");
        EXPECT_DOUBLE_EQ(r.cov_p99, p99) << (dense ? "dense" : "scattered");
    }
}

// Whole lines every 4 units at d = 6 leave every grid point within 2 of a
// sample but in a gap cut into the lines at y = 252, 256 and 260 from x = 200
// to 240: the few points there that lie farther than the disc each sample
// settles are searched one by one. Samples lie at every whole x.
TEST(QualityReport, CoverageRoundASmallHoleAmongDenseLines) {
    auto cut = [](int y) { return y >= 252 && y <= 260; };
    std::vector<Streamline> lines;
    for (int y = 0; y <= 512; y += 4)
        if (cut(y)) {
            lines.push_back({{0.0, double(y)}, {200.0, double(y)}});
            lines.push_back({{240.0, double(y)}, {512.0, double(y)}});
        } else {
            lines.push_back(horizontal(y));
        }
    double const d = 6.0;
    std::vector<double> nearest;
    for (int j = 0; j <= 512; ++j)
        for (int i = 0; i <= 512; ++i) {
            double best = std::numeric_limits<double>::infinity();
            for (int y = std::max(0, (j - 16) / 4 * 4); y <= std::min(512, j + 16); y += 4) {
                double const dx = cut(y) && i > 200 && i < 240 ? std::min(i - 200, 240 - i) : 0.0;
                best = std::min(best, dx * dx + double((j - y) * (j - y)));
            }
            nearest.push_back(std::sqrt(best) / d);
        }
    auto const [widest, p99] = widest_and_p99(nearest);
    QualityReport const r = quality_report(lines, along_x(), d);
    EXPECT_DOUBLE_EQ(r.cov_max, widest);
    EXPECT_DOUBLE_EQ(r.cov_p99, p99);
}

// Whole lines along x, `spacing` apart from spacing / 2 up.
std::vector<Streamline> rows_of_lines(double spacing, double to_x = 512.0) {
    std::vector<Streamline> lines;
    for (double y = 0.5 * spacing; y < 512.0; y += spacing) lines.push_back({{0.0, y}, {to_x, y}});
    return lines;
}

// Lines d apart, blurred with a Gaussian of d / 2, keep a ripple of
// 2 exp(-pi^2 / 2) of their mean density, a root mean square of 0.0102;
// lines twice as dense are off by their whole density, no line by all of it.
TEST(QualityReport, DensityEnergyAgainstLinesTheSeparatingDistanceApart) {
    struct Case {
        char const* name;
        std::vector<Streamline> lines;
        double energy, tolerance;
    } const cases[] = {
        {"d_apart", rows_of_lines(8.0), 0.0102, 0.001},
        {"half_d_apart", rows_of_lines(4.0), 1.0, 1e-3},
        {"no_line", {{{5.0, 5.0}}}, 1.0, 0.0},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(quality_report(c.lines, along_x(), 8.0).density_energy, c.energy, c.tolerance) << c.name;
}

// A field whose last column of nodes is land, the coast half-way to the
// column before (x = 448): lines d apart over the water alone cover it
// within d / 2, and their density is as even as over a whole domain.
TEST(QualityReport, CoverageAndEnergyCountTheUnmaskedDomainOnly) {
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            mask.push_back(i == 4);
            double const nan = std::numeric_limits<double>::quiet_NaN();
            samples.push_back(i == 4 ? Vector2{nan, nan} : Vector2{1.0, 0.0});
        }
    RegularGridField const field(samples, 5, 5, DataFrame{}, mask);
    QualityReport const r = quality_report(rows_of_lines(8.0, 448.0), field, 8.0);
    EXPECT_DOUBLE_EQ(r.cov_max, 0.5);
    EXPECT_NEAR(r.density_energy, 0.0102, 0.001);
}

Streamline arc_of_circle(double radius, double to_angle) {
    Streamline arc;
    int const steps = 720;
    for (int k = 0; k <= steps; ++k) {
        double const a = to_angle * k / steps;
        arc.push_back({256.0 + radius * std::cos(a), 256.0 + radius * std::sin(a)});
    }
    return arc;
}

// At d = 10 a circle of radius 50 left open by a chord of 5 has a loop gap
// of 0.5; a closed one 0; a hairpin whose ends face away from each other,
// a loop shorter than 3 d, one open wider than d or a spiral that ends beside
// its start do not come round; nor does the same open ring cut by the
// border at its opening, whose ends left the domain.
TEST(QualityReport, LoopGapIsTheWidestOpeningOfALineThatComesRound) {
    double const two_pi = 2.0 * 3.14159265358979323846;
    double const chord_of_5 = 2.0 * std::asin(5.0 / 100.0);
    // Once round from radius 50 in to 42, ending 8 inside its start.
    Streamline spiral;
    for (int k = 0; k <= 720; ++k) {
        double const a = two_pi * k / 720, r = 50.0 - 8.0 * k / 720;
        spiral.push_back({256.0 + r * std::cos(a), 256.0 + r * std::sin(a)});
    }
    // Open by the chord of 5 at its bottom, its ends on the lower border.
    Streamline cut_by_the_border;
    double const lowest = -two_pi / 4.0 + chord_of_5 / 2.0, centre_y = 50.0 * std::cos(chord_of_5 / 2.0);
    for (int k = 0; k <= 720; ++k) {
        double const a = lowest + (two_pi - chord_of_5) * k / 720;
        cut_by_the_border.push_back({256.0 + 50.0 * std::cos(a), centre_y + 50.0 * std::sin(a)});
    }
    cut_by_the_border.front().y = 0.0;
    cut_by_the_border.back().y = 0.0;
    struct Case {
        char const* name;
        std::vector<Streamline> lines;
        double gap;
    } const cases[] = {
        {"open_ring", {arc_of_circle(50.0, two_pi - chord_of_5)}, 0.5},
        {"closed_ring", {arc_of_circle(50.0, two_pi)}, 0.0},
        {"widest_of_two", {arc_of_circle(50.0, two_pi - chord_of_5), arc_of_circle(80.0, two_pi - 0.1)}, 0.7996667},
        {"hairpin", {{{0.0, 100.0}, {300.0, 100.0}, {300.0, 102.0}, {0.0, 102.0}}}, 0.0},
        {"short_loop", {arc_of_circle(4.0, two_pi - 0.5)}, 0.0},
        {"wide_open", {arc_of_circle(50.0, two_pi - 0.3)}, 0.0},
        {"spiral_beside_its_start", {spiral}, 0.0},
        {"cut_by_the_border", {cut_by_the_border}, 0.0},
    };
    for (Case const& c : cases) EXPECT_NEAR(quality_report(c.lines, along_x(), 10.0).loop_gap, c.gap, 1e-5) << c.name;
}

TEST(QualityReport, FormatsOneNamedLinePerFigure) {
    QualityReport r;
    r.lines = 3;
    r.mean_len = 120.5;
    r.short_frac = 0.25;
    r.sp_med = 1;
    r.sp_p5 = 0.5;
    r.cov_max = 0.96875;
    r.cov_p99 = 0.75;
    r.dir_err = 0.001;
    r.self_close = 0;
    r.density_energy = 0.125;
    r.loop_gap = 0.0625;
    EXPECT_EQ(format_quality_report(r),
              "lines 3\nmean_len 120.5\nshort_frac 0.25\nsp_med 1\nsp_p5 0.5\ncov_max 0.96875\ncov_p99 0.75\n"
              "dir_err 0.001\nself_close 0\ndensity_energy 0.125\nloop_gap 0.0625\n");
}

}  // namespace
}  // namespace corvane
