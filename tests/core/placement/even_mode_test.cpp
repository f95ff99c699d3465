// The even placement mode: sound on the examples, whole and stepped alike;
// concentric circles out to the border around a centred vortex; passes that
// end by rules relative to the integration step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "placement/quality_report.h"
#include "placement/streamline_placement.h"
#include "support/examples.h"
#include "support/sound_placement.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using testing::PlacementParameters;

double length_of(Streamline const& s) {
    double length = 0.0;
    for (std::size_t k = 1; k < s.size(); ++k) length += std::sqrt(squared_length(s[k] - s[k - 1]));
    return length;
}

TEST(PlacementMode, ClassicIsTheDefaultAndKeepsItsRatio) {
    EXPECT_EQ(default_saturation_ratio(PlacementMode::classic), 1.6);
    EXPECT_EQ(default_saturation_ratio(PlacementMode::even), 1.0);
    VecReadResult const read = read_vec_file(testing::example_path("turbulence.vec"));
    ASSERT_TRUE(read) << read.error;
    StreamlineIntegrator const integrator(1.0);
    StreamlinePlacement const plain(*read.field, integrator,
                                    {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1});
    StreamlinePlacement const classic(
        *read.field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.6, .sampling_step = 1, .mode = PlacementMode::classic});
    StreamlinePlacement const even(
        *read.field, integrator,
        {.separating_distance = 12.0, .saturation_ratio = 1.0, .sampling_step = 1, .mode = PlacementMode::even});
    EXPECT_EQ(plain.mode(), PlacementMode::classic);
    EXPECT_EQ(even.mode(), PlacementMode::even);
    EXPECT_TRUE(testing::same_streamlines(plain.streamlines(), classic.streamlines()));
    EXPECT_FALSE(testing::same_streamlines(plain.streamlines(), even.streamlines()));
}

struct ExampleRun {
    char const* example;
    PlacementParameters parameters;
};

void PrintTo(ExampleRun const& r, std::ostream* out) {
    *out << r.example << " d " << r.parameters.separating_distance << " step " << r.parameters.sampling_step;
}

class EvenModeExample : public ::testing::TestWithParam<ExampleRun> {};

// The sharpest turn between two consecutive steps of any line, in degrees.
double sharpest_turn(std::vector<Streamline> const& streamlines) {
    double lowest_cosine = 1.0;
    for (Streamline const& s : streamlines)
        for (std::size_t k = 2; k < s.size(); ++k) {
            Vector2 const a = s[k - 1] - s[k - 2], b = s[k] - s[k - 1];
            lowest_cosine =
                std::min(lowest_cosine, (a.x * b.x + a.y * b.y) / std::sqrt(squared_length(a) * squared_length(b)));
        }
    return std::acos(std::clamp(lowest_cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Every point in the domain, a valid triangulation, stepping equal to the
// whole run: sound_placement checks them all. The even mode also leaves no
// hole much wider than the smallest cavity it seeds (the saturation ratio
// times the separating distance); no line turns by more than 45 degrees in
// one step, not even through its seed (round the stagnation points in the
// double gyre's corners the steps once turned by 85); and where the key
// samples lie no farther apart than the stopping distance, so that a line is
// checked before it can pass it, 95 % of the samples keep half the separating
// distance from the other lines.
TEST_P(EvenModeExample, IsSoundAndLeavesNoWideHole) {
    ExampleRun const& run = GetParam();
    PlacementParameters const& p = run.parameters;
    VecReadResult const read = read_vec_file(testing::example_path(run.example));
    ASSERT_TRUE(read) << read.error;
    std::vector<Streamline> const streamlines = testing::sound_placement(*read.field, p);
    QualityReport const report = quality_report(streamlines, *read.field, p.separating_distance);
    EXPECT_LT(report.cov_max, p.saturation_ratio + 0.1);
    EXPECT_LE(sharpest_turn(streamlines), 45.0);
    if ((p.sampling_step + 1) * p.integration_step <= 0.5 * p.separating_distance) {
        EXPECT_GE(report.sp_p5, 0.5);
    }
}

constexpr PlacementMode even = PlacementMode::even;
ExampleRun const example_runs[] = {
    {"vortex.vec", {12.0, 1.0, 1, 1.0, even}},      {"saddle.vec", {6.0, 1.0, 0, 1.0, even}},
    {"double_gyre.vec", {12.0, 1.0, 3, 0.5, even}}, {"turbulence.vec", {6.0, 1.0, 1, 1.0, even}},
    {"turbulence.vec", {3.0, 1.2, 3, 2.0, even}},   {"double_gyre.vec", {3.0, 1.0, 1, 1.0, even}},
};

INSTANTIATE_TEST_SUITE_P(Examples, EvenModeExample, ::testing::ValuesIn(example_runs));

// A vortex whose centre lies a third of a cell off the domain centre, so
// that the first seed is not its zero. Every line keeps its distance to the
// centre (a circle or, beyond the inscribed circle, an arc), and the
// distances step outward by no more than twice the separating distance, out
// to the corners, with no hole wider than the separating distance. The
// orbit through the first seed, 3.8 units off the centre, would be shorter
// than two separating distances: it is taken back and grown from farther
// out, so no circle that the border leaves whole is a stub.
TEST(EvenMode, CentredVortexGetsConcentricCirclesOutToTheBorder) {
    double const c = 256.0 + 8.0 / 3.0;
    RegularGridField const field = testing::sampled_field(65, 65, [c](double x, double y) {
        return Vector2{-(y - c), x - c};
    });
    double const d = 12.0;
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {d, 1.0, 1, 1.0, even});
    std::vector<double> radii;
    for (Streamline const& s : streamlines) {
        if (s.size() < 2) continue;
        double low = 1e300, high = 0.0;
        for (Point2 const p : s) {
            double const r = std::hypot(p.x - c, p.y - c);
            low = std::min(low, r);
            high = std::max(high, r);
        }
        EXPECT_LT(high - low, 0.5) << "a line from radius " << low << " to " << high;
        if (high < 256.0 - 8.0 / 3.0) {
            EXPECT_GE(length_of(s), 2.0 * d) << "a circle of radius " << low;
        }
        radii.push_back(low);
    }
    ASSERT_GT(radii.size(), 20u);
    std::sort(radii.begin(), radii.end());
    EXPECT_LT(radii.front(), d);
    for (std::size_t k = 1; k < radii.size(); ++k) EXPECT_LE(radii[k] - radii[k - 1], 2.0 * d) << radii[k];
    double const farthest_corner = std::hypot(c, c);
    EXPECT_GT(radii.back(), farthest_corner - d);
    EXPECT_LE(quality_report(streamlines, field, d).cov_max, 1.0);
}

// Closed orbits round a centre a third of a cell off the domain's, circles
// and ellipses twice as wide as high, and the cells of a cellular flow: every
// line that comes round to its start ends on it rather than half a
// separating distance short, and no line runs on along itself. At d = 12 a
// line along a cell's border passes half a distance from both ends of one
// ring of the cells: the ring closes past it all the same.
Vector2 circles(double x, double y) {
    double const c = 256.0 + 8.0 / 3.0;
    return {-(y - c), x - c};
}
Vector2 ellipses(double x, double y) {
    double const c = 256.0 + 8.0 / 3.0;
    return {-2.0 * (y - c), 0.5 * (x - c)};
}
Vector2 cells(double x, double y) {
    double const k = std::numbers::pi / 128.0;
    return {-std::sin(k * x) * std::cos(k * y), std::cos(k * x) * std::sin(k * y)};
}

TEST(EvenMode, ClosedOrbitsEndOnTheirStart) {
    struct Case {
        char const* name;
        Vector2 (*f)(double, double);
        double d;
    } const cases[] = {{"circles", circles, 12.0},  {"circles", circles, 6.0}, {"ellipses", ellipses, 12.0},
                       {"ellipses", ellipses, 6.0}, {"cells", cells, 12.0},    {"cells", cells, 6.0}};
    for (Case const& k : cases) {
        RegularGridField const field = testing::sampled_field(65, 65, k.f);
        std::vector<Streamline> const streamlines = testing::sound_placement(field, {k.d, 1.0, 1, 1.0, even});
        QualityReport const report = quality_report(streamlines, field, k.d);
        EXPECT_LE(report.loop_gap, 0.1) << k.name << " d " << k.d;
        EXPECT_LE(report.self_close, 0.005) << k.name << " d " << k.d;
    }
}

// Round a vortex, lines seeded a separating distance beside the rings
// before them: the whole circles, out to the inscribed one, step outward by
// d within 5 %, and the density is nearly that of ideal lines d apart.
TEST(EvenMode, RingsRoundAVortexLieTheSeparatingDistanceApart) {
    double const d = 12.0, c = 256.0 + 8.0 / 3.0;
    RegularGridField const field = testing::sampled_field(65, 65, circles);
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {d, 1.0, 1, 1.0, even});
    std::vector<double> radii;
    for (Streamline const& s : streamlines)
        if (s.size() >= 2 && std::hypot(s.front().x - c, s.front().y - c) < 256.0 - 8.0 / 3.0 - d)
            radii.push_back(std::hypot(s.front().x - c, s.front().y - c));
    std::sort(radii.begin(), radii.end());
    ASSERT_GT(radii.size(), 15u);
    for (std::size_t k = 1; k < radii.size(); ++k) {
        EXPECT_NEAR(radii[k] - radii[k - 1], d, 0.05 * d) << "from radius " << radii[k - 1];
    }
    QualityReport const report = quality_report(streamlines, field, d);
    EXPECT_LE(report.cov_p99, 0.55);
    EXPECT_LE(report.density_energy, 0.05);
}

// Lines that converge and diverge: the flow fanning out from the middle of
// the domain, y - 256 growing by e across it, and the saddle example. Where
// lines converge, a line's end is cut back to where it keeps 0.6 of the
// separating distance from other lines, so no line runs on beside another
// at little more than the stop distance (once the 5 % quantile of spacing
// lay at 0.52 and the density energy at 0.35 on the fan); where they
// diverge, a gap of 1.45 to 1.9 distances takes a line half-way across it
// (once the saddle left 1 % of its points 0.73 distances from every line).
Vector2 fan_out(double, double y) { return {1.0, (y - 256.0) / 256.0}; }

TEST(EvenMode, ConvergingAndDivergingLinesKeepTheirSpacing) {
    VecReadResult const saddle = read_vec_file(testing::example_path("saddle.vec"));
    ASSERT_TRUE(saddle) << saddle.error;
    RegularGridField const fan = testing::sampled_field(65, 65, fan_out);
    struct Case {
        char const* name;
        RegularGridField const& field;
        double d;
    } const cases[] = {{"fan", fan, 12.0}, {"fan", fan, 6.0}, {"saddle", *saddle.field, 12.0}};
    for (Case const& k : cases) {
        std::vector<Streamline> const streamlines = testing::sound_placement(k.field, {k.d, 1.0, 1, 1.0, even});
        QualityReport const report = quality_report(streamlines, k.field, k.d);
        EXPECT_GE(report.sp_p5, 0.58) << k.name << " d " << k.d;
        EXPECT_LE(report.cov_max, 1.0) << k.name << " d " << k.d;
        EXPECT_LE(report.cov_p99, 0.65) << k.name << " d " << k.d;
        EXPECT_LE(report.density_energy, 0.25) << k.name << " d " << k.d;
    }
}

// A cellular flow sampled every 0.1 units, one sample a key sample, at the
// largest separating distance: its closed orbits carry thousands of
// vertices, so every vertex of a stub near them has hundreds or thousands of
// neighbours, and a stub round a cell's centre is a ring of hundreds of
// cocircular ones. Taking such stubs back to regrow them took minutes (a fuzz
// input); they are kept, and the placement stays sound and leaves no hole.
TEST(EvenMode, StubsAmongDenselySampledOrbitsAreKeptAndThePlacementEnds) {
    double const pi = std::numbers::pi;
    RegularGridField const field = testing::sampled_field(9, 8, [pi](double x, double y) {
        double const width = 512.0, height = 512.0 * 8.0 / 9.0;
        return Vector2{std::sin(2 * pi * x / width) * std::cos(2 * pi * y / height),
                       -std::cos(2 * pi * x / width) * std::sin(2 * pi * y / height)};
    });
    double const d = 51.2;
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {d, 1.0, 0, 0.1, even});
    EXPECT_GT(streamlines.size(), 10u);
    EXPECT_LE(quality_report(streamlines, field, d).cov_max, 1.1);
}

// |sin| of the angle between the segment from a to b and the field at its
// midpoint.
double stray(RegularGridField const& field, Point2 a, Point2 b) {
    Vector2 const segment = b - a, v = field.direction_at({(a.x + b.x) * 0.5, (a.y + b.y) * 0.5});
    return std::abs(segment.x * v.y - segment.y * v.x) / std::sqrt(squared_length(segment));
}

// Lines end on the border, after the part of a step that lies inside; that
// last segment follows the field as closely as the whole steps before it.
// (Cut from the step's chord, it strayed 30 times as far as they do.)
TEST(EvenMode, LinesEndOnTheBorderAlongTheField) {
    VecReadResult const read = read_vec_file(testing::example_path("saddle.vec"));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {6.0, 1.0, 1, 1.0, even});
    auto on_border = [&](Point2 p) {
        return p.x == 0.0 || p.y == 0.0 || p.x == field.width() || p.y == field.height();
    };
    double last = 0.0, inner = 0.0;
    long lasts = 0, inners = 0;
    for (Streamline const& s : streamlines) {
        if (s.size() < 3) continue;
        for (std::size_t k = 1; k < s.size(); ++k) {
            bool const end = (k == 1 && on_border(s.front())) || (k + 1 == s.size() && on_border(s.back()));
            (end ? last : inner) += stray(field, s[k - 1], s[k]);
            ++(end ? lasts : inners);
        }
    }
    ASSERT_GT(lasts, 100);
    EXPECT_LE(last / static_cast<double>(lasts), 2.0 * inner / static_cast<double>(inners));
}

struct BorderCase {
    char const* example;
    double separating_distance;
};

void PrintTo(BorderCase const& c, std::ostream* out) { *out << c.example << " d " << c.separating_distance; }

class EvenModeBorder : public ::testing::TestWithParam<BorderCase> {};

// Near the border the widest empty circles are centred on it, between the
// lines and the frame outside the domain, or at a corner: no point of the
// border, corners included, is left farther than the separating distance
// from every line point. (Once, these placements left points of the border
// up to 1.04 separating distances from every line.)
TEST_P(EvenModeBorder, LeavesNoPointOfTheBorderFartherThanTheDistanceFromALine) {
    BorderCase const& c = GetParam();
    VecReadResult const read = read_vec_file(testing::example_path(c.example));
    ASSERT_TRUE(read) << read.error;
    RegularGridField const& field = *read.field;
    double const d = c.separating_distance;
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {d, 1.0, 1, 1.0, even});
    // Line points by cells of side d: any point within d of p lies in p's
    // cell or one next to it.
    auto const columns = static_cast<long>(field.width() / d) + 1, rows = static_cast<long>(field.height() / d) + 1;
    std::vector<std::vector<Point2>> cells(static_cast<std::size_t>(columns * rows));
    auto cell_of = [&](Point2 p) {
        return std::pair{std::min(columns - 1, static_cast<long>(p.x / d)),
                         std::min(rows - 1, static_cast<long>(p.y / d))};
    };
    for (Streamline const& s : streamlines)
        for (Point2 const p : s) {
            auto const [i, j] = cell_of(p);
            cells[static_cast<std::size_t>(j * columns + i)].push_back(p);
        }
    auto covered = [&](Point2 p) {
        auto const [i, j] = cell_of(p);
        for (long y = std::max(0L, j - 1); y <= std::min(rows - 1, j + 1); ++y)
            for (long x = std::max(0L, i - 1); x <= std::min(columns - 1, i + 1); ++x)
                for (Point2 const q : cells[static_cast<std::size_t>(y * columns + x)])
                    if (squared_length(q - p) <= d * d) return true;
        return false;
    };
    double const w = field.width(), h = field.height();
    int uncovered = 0;
    for (double t = 0.0; t <= std::max(w, h); t += 0.25)
        for (Point2 p : {Point2{t, 0.0}, Point2{t, h}, Point2{0.0, t}, Point2{w, t}}) {
            p = {std::min(p.x, w), std::min(p.y, h)};
            if (!covered(p) && ++uncovered <= 5) ADD_FAILURE() << "(" << p.x << ", " << p.y << ") is uncovered";
        }
    EXPECT_EQ(uncovered, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, EvenModeBorder,
                         ::testing::Values(BorderCase{"turbulence.vec", 12.0}, BorderCase{"turbulence.vec", 6.0},
                                           BorderCase{"vortex.vec", 3.0}, BorderCase{"saddle.vec", 12.0}),
                         [](auto const& info) {
                             return std::string(info.param.example).substr(0, 6) +
                                    std::to_string(static_cast<int>(info.param.separating_distance));
                         });

struct StepCase {
    double integration_step;
};

class EvenModeStep : public ::testing::TestWithParam<StepCase> {};

// Along a uniform field every line crosses the whole domain, whatever the
// step: the turning-back and closing rules scale with it. (With a fixed
// distance of 1, steps of 0.5 or less end every pass at its second step.)
TEST_P(EvenModeStep, LinesCrossTheDomainAlongAUniformField) {
    double const h = GetParam().integration_step;
    RegularGridField const field = testing::sampled_field(8, 8, [](double, double) { return Vector2{1.0, 0.0}; });
    std::vector<Streamline> const streamlines = testing::sound_placement(field, {12.0, 1.0, 1, h, even});
    ASSERT_GT(streamlines.size(), 20u);
    for (Streamline const& s : streamlines) EXPECT_NEAR(length_of(s), 512.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Steps, EvenModeStep,
                         ::testing::Values(StepCase{0.1}, StepCase{0.25}, StepCase{0.5}, StepCase{1.0}, StepCase{3.0}),
                         [](auto const& info) { return "h" + std::to_string(static_cast<int>(info.index)); });

}  // namespace
}  // namespace corvane
