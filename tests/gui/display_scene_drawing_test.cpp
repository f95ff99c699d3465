#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/scene_drawing.h"
#include "display_gl_harness.h"
#include "triangulation/delaunay_triangulation.h"

using corvane::Point2;
using corvane::StreamlineRange;

namespace {

// A 250 x 250 harness over a square domain: viewport (10, 250, 5, 245), so a
// unit-square point (u, v) lands at window pixel (10 + 200 (u + 0.1),
// 5 + 200 (v + 0.1)): u = 0 at x = 30, u = 1 at x = 230.
constexpr int kSide = 250;
constexpr double kDomain = 512.0;  // drawing divides by it
constexpr double kPixelsPerUnit = 200.0;

QColor const kWhite(255, 255, 255);
QColor const kBlack(0, 0, 0);
QColor const kRed(255, 0, 0);

int CountInColumn(QImage const& image, int x, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += IsColour(image, {x, y}, colour);
    return n;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    double const dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// --- streamlines -----------------------------------------------------------

TEST(SceneDrawing, PlainStreamlineIsBlackWhereItProjectsAndWhiteElsewhere) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // An L with a diagonal tail, in domain units.
    std::vector<Point2> const points = {{64, 64}, {448, 64}, {448, 448}, {128, 320}};
    std::vector<StreamlineRange> const ranges = {StreamlineRange(points)};
    GLHarness harness(kSide, kSide);
    QImage const image = harness.Paint([&] { DrawStreamlinesGL(ranges, false, 0.3, 1.9, 5.0, kDomain, kDomain); });

    // In image pixels (y down); the line is 3 pixels wide.
    std::vector<QPointF> polyline;
    for (Point2 const p : points) {
        double const x = 10 + kPixelsPerUnit * (p.x / kDomain + 0.1);
        double const y = 5 + kPixelsPerUnit * (p.y / kDomain + 0.1);
        polyline.emplace_back(x, kSide - y);
    }
    int near = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            double d = 1e9;
            for (std::size_t k = 0; k + 1 < polyline.size(); ++k)
                d = std::min(d, DistanceToSegment(x + 0.5, y + 0.5, polyline[k].x(), polyline[k].y(),
                                                  polyline[k + 1].x(), polyline[k + 1].y()));
            if (d <= 0.5) {
                ++near;
                EXPECT_TRUE(IsColour(image, {x, y}, kBlack)) << "on the line at " << x << "," << y;
            } else if (d >= 3.0) {
                EXPECT_TRUE(IsColour(image, {x, y}, kWhite)) << "off the line at " << x << "," << y;
            }
        }
    EXPECT_GT(near, 300);  // legs of 150, 150 and about 136 pixels
}

TEST(SceneDrawing, TaperedStreamlineIsWidestInTheMiddle) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // 41 points along y = 256 from x = 56 to 456, 10 units apart; ratio 0.3,
    // widths 4 to 40 units, 1 unit = 200 / 512 pixels. Iteration i has
    // t = i / 41 and width max(4, 3.25 i) up to t = 0.3, then
    // (1 - i / 41) / 0.3 x 40, and stops at i = 38. Each column is covered by
    // the quad of its segment and by the two quads spanning the segments
    // around it, whose widths blend from one end to the other:
    // - x = 260, between P20 and P21: all 40 units = 15.6 pixels;
    // - x = 70, a fifth of the way from P1 (4 units) to P3 (6.5 units):
    //   4.5 units = 1.8 pixels;
    // - x = 441, three quarters of the way from P37 (13 units) to P39
    //   (9.8 units): 10.6 units = 4.1 pixels (the end narrows less than the
    //   start, the iterations stopping two points early).
    std::vector<Point2> points;
    for (int i = 0; i <= 40; ++i) points.push_back({56.0 + 10 * i, 256.0});
    std::vector<StreamlineRange> const ranges = {StreamlineRange(points)};
    GLHarness harness(kSide, kSide);
    QImage const image = harness.Paint([&] { DrawStreamlinesGL(ranges, true, 0.3, 4.0, 40.0, kDomain, kDomain); });

    auto column = [&](double domainX) { return harness.ToImage(domainX / kDomain, 0.5).x(); };
    int const middle = CountInColumn(image, column(260), kBlack);
    int const start = CountInColumn(image, column(70), kBlack);
    int const end = CountInColumn(image, column(441), kBlack);
    EXPECT_GE(middle, 15);
    EXPECT_LE(middle, 17);
    EXPECT_GE(start, 1);
    EXPECT_LE(start, 3);
    EXPECT_GE(end, 3);
    EXPECT_LE(end, 6);
    // The last segment, P39 -> P40, is left uncovered.
    EXPECT_EQ(CountInColumn(image, column(451), kBlack), 0);
}

struct TwoPointCase {
    std::string name;
    bool tapering;
    bool drawn;
};

std::ostream& operator<<(std::ostream& os, TwoPointCase const& c) { return os << c.name; }

class TwoPointStreamline : public ::testing::TestWithParam<TwoPointCase> {};

TEST_P(TwoPointStreamline, IsDrawnOnlyWithoutTapering) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    std::vector<Point2> const points = {{100, 256}, {400, 256}};
    std::vector<StreamlineRange> const ranges = {StreamlineRange(points)};
    GLHarness harness(kSide, kSide);
    QImage const image =
        harness.Paint([&] { DrawStreamlinesGL(ranges, GetParam().tapering, 0.3, 20.0, 40.0, kDomain, kDomain); });
    EXPECT_EQ(IsColour(image, harness.ToImage(0.5, 0.5), kBlack), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Display, TwoPointStreamline,
                         ::testing::Values(TwoPointCase{"Plain", false, true}, TwoPointCase{"Tapered", true, false}),
                         [](auto const& info) { return info.param.name; });

// The view's defaults (ratio 0.3, 1.9 to 5.0) on a streamline of 20 points:
// t = i / 20; up to t = 0.3 the width is t / 0.3 x 5 (0.83 and 1.67 are
// raised to 1.9), from t = 0.75 on it is (1 - t) / 0.3 x 5. At i = 14,
// t = 0.7 lies just below the double 1 - 0.3, so it keeps the full width.
TEST(SceneDrawing, TaperedWidthsOfTwentyPoints) {
    double const expected[18] = {1.9, 1.9, 1.9, 2.5, 10.0 / 3, 25.0 / 6, 5,        5,        5,
                                 5,   5,   5,   5,   5,        5,        25.0 / 6, 10.0 / 3, 2.5};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(ScreenTaperedWidth(i, 20, 0.3, 1.9, 5.0), expected[i], 1e-12) << "iteration " << i;
}

// --- arrows ----------------------------------------------------------------

struct ArrowCase {
    std::string name;
    double dx, dy;  // unit direction of the arrow
};

std::ostream& operator<<(std::ostream& os, ArrowCase const& c) { return os << c.name; }

class ArrowHead : public ::testing::TestWithParam<ArrowCase> {};

// Arrow size 0.2, head at (0.5, 0.5), tail 0.2 behind it (0.2 x 200 = 40 pixels). In the head's frame
// (y along the arrow, x to its right) the triangle runs from the tip at
// y = 0.09 x 0.2 = 0.018 to the base at y = -0.6 x 0.2 = -0.12, half as wide
// as 0.4347826 x 0.12 = 0.052 there; at y = -0.08 it is 0.052 x 0.098 / 0.138
// = 0.037 half-wide.
TEST_P(ArrowHead, PointsAlongTheArrowOverAGreyShaft) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    ArrowCase const& c = GetParam();
    Point2 const head{0.5, 0.5};
    std::vector<Arrow> const arrows = {{{0.5 - 0.2 * c.dx, 0.5 - 0.2 * c.dy}, head}};
    // Local (across, along) to unit-square coordinates.
    auto at = [&](double across, double along) {
        return QPointF(head.x + along * c.dx + across * c.dy, head.y + along * c.dy - across * c.dx);
    };

    GLHarness harness(kSide, kSide);
    double lineWidthAfter = 0, colourAfter[4] = {1, 1, 1, 1};
    GLint depthBefore = 0, depthAfter = 0;
    QImage const image = harness.Paint([&] {
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthBefore);
        glColor3d(0.2, 0.4, 0.6);
        DrawArrowsGL(arrows, 0.2);
        glGetDoublev(GL_LINE_WIDTH, &lineWidthAfter);
        glGetDoublev(GL_CURRENT_COLOR, colourAfter);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthAfter);
    });
    auto pixel = [&](QPointF p) { return harness.ToImage(p.x(), p.y()); };

    // The head takes the shaft's grey: black is set only after it, for
    // whatever the caller draws next.
    QColor const grey(204, 204, 204);
    EXPECT_TRUE(IsColour(image, pixel(at(0.02, -0.08)), grey)) << "inside the head";
    EXPECT_TRUE(IsColour(image, pixel(at(-0.02, -0.08)), grey)) << "inside the head";
    EXPECT_TRUE(IsColour(image, pixel(at(0.0, 0.06)), kWhite)) << "beyond the tip";
    EXPECT_TRUE(IsColour(image, pixel(at(0.04, -0.03)), kWhite)) << "beside the tip";
    EXPECT_TRUE(IsColour(image, pixel(at(0.0, -0.16)), grey)) << "the shaft";
    EXPECT_TRUE(IsColour(image, pixel(at(0.04, -0.16)), kWhite)) << "beside the shaft";

    EXPECT_EQ(lineWidthAfter, 3.0);  // the harness's width, restored
    EXPECT_EQ(colourAfter[0], 0.0);
    EXPECT_EQ(colourAfter[1], 0.0);
    EXPECT_EQ(colourAfter[2], 0.0);
    EXPECT_EQ(depthAfter, depthBefore);
}

INSTANTIATE_TEST_SUITE_P(Display, ArrowHead,
                         ::testing::Values(ArrowCase{"PlusX", 1, 0}, ArrowCase{"MinusX", -1, 0}, ArrowCase{"Up", 0, 1},
                                           ArrowCase{"Down", 0, -1},
                                           ArrowCase{"DownLeft", -std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2}),
                         [](auto const& info) { return info.param.name; });

TEST(SceneDrawing, ZeroLengthArrowDrawsNoHead) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    std::vector<Arrow> const arrows = {{{0.5, 0.5}, {0.5, 0.5}}};
    GLHarness harness(kSide, kSide);
    GLint depthBefore = 0, depthAfter = 0;
    QImage const image = harness.Paint([&] {
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthBefore);
        DrawArrowsGL(arrows, 0.2);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthAfter);
    });
    EXPECT_EQ(depthAfter, depthBefore);
    // A head would cover about 28 x 21 / 2 = 290 pixels (0.138 x 0.104 of
    // the unit square); a degenerate shaft is at most a dot of the line width.
    int painted = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) painted += !IsColour(image, {x, y}, kWhite);
    EXPECT_LE(painted, 9);
}

// --- disks, cavity and triangulation ----------------------------------------

TEST(SceneDrawing, QueueDisksAreDrawnWhereTheCentresProject) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // Domain 512 x 256 drawn into the square: y is divided by 256.
    std::vector<Point2> const centres = {{128, 64}, {384, 192}, {256, 128}};
    GLHarness harness(kSide, kSide);
    QImage const image = harness.Paint([&] {
        glColor3d(1, 0, 0);
        DrawQueueElementsGL(centres, 0.02, 512, 256);  // radius 0.02 x 200 = 4 pixels
    });
    for (Point2 const c : centres) {
        double const u = c.x / 512, v = c.y / 256;
        EXPECT_TRUE(IsColour(image, harness.ToImage(u, v), kRed)) << c.x << "," << c.y;
        EXPECT_TRUE(IsColour(image, harness.ToImage(u + 0.035, v), kWhite)) << "7 px right";
        EXPECT_TRUE(IsColour(image, harness.ToImage(u, v - 0.035), kWhite)) << "7 px below";
    }
}

// Feedback mode returns what reached the rasteriser, in window coordinates.
std::vector<GLfloat> Feedback(std::function<void()> const& drawing) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawing();
    GLint const n = glRenderMode(GL_RENDER);
    buffer.resize(std::max(n, 0));
    return buffer;
}

struct Primitives {
    std::vector<std::pair<QPointF, QPointF>> segments;
    int polygons = 0;
};

Primitives Parse(std::vector<GLfloat> const& f) {
    Primitives out;
    for (std::size_t k = 0; k < f.size();) {
        auto const token = static_cast<GLint>(f[k++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out.segments.emplace_back(QPointF(f[k], f[k + 1]), QPointF(f[k + 2], f[k + 3]));
            k += 4;
        } else if (token == GL_POLYGON_TOKEN) {
            k += 1 + 2 * static_cast<std::size_t>(f[k]);
            ++out.polygons;
        } else {
            k += 2;  // point, bitmap and pixel tokens carry one vertex
        }
    }
    return out;
}

TEST(SceneDrawing, BiggestCavityIsADiskAndASeventyOneVertexCircle) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // Centre (256, 128) of a 512 x 256 domain is the unit square's centre,
    // window (130, 125); radius 64 units is 0.125 x 200 = 25 pixels across
    // and 0.25 x 200 = 50 pixels up.
    GLHarness harness(kSide, kSide);
    Primitives drawn;
    harness.Paint([&] { drawn = Parse(Feedback([] { DrawBiggestCavityGL({256, 128}, 64, 0.02, 512, 256); })); });
    EXPECT_EQ(drawn.polygons, 18);  // gluDisk, 18 slices of one loop
    // 71 vertices make 70 segments, each starting where the last one ended.
    ASSERT_EQ(drawn.segments.size(), 70u);
    for (std::size_t k = 1; k < drawn.segments.size(); ++k)
        EXPECT_EQ(drawn.segments[k].first, drawn.segments[k - 1].second) << "segment " << k;
    EXPECT_NEAR(drawn.segments.front().first.x(), 130 + 25, 1e-3);
    EXPECT_NEAR(drawn.segments.front().first.y(), 125, 1e-3);
    // The last vertex, at alpha just below 7 rad, is past a full turn.
    EXPECT_NEAR(drawn.segments.back().second.x(), 130 + 25 * std::cos(7.0), 1e-3);
    EXPECT_NEAR(drawn.segments.back().second.y(), 125 + 50 * std::sin(7.0), 1e-3);
}

TEST(SceneDrawing, TriangulationDrawsEveryFiniteEdgeOnce) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // Four corners of a 512 square and its centre: the 4 sides and the 4
    // half-diagonals. In the harness a domain point lands at window
    // (30 + x / 512 x 200, 25 + y / 512 x 200).
    corvane::DelaunayTriangulation t;
    for (Point2 const p : {Point2{0, 0}, Point2{512, 0}, Point2{512, 512}, Point2{0, 512}, Point2{256, 256}})
        t.insert(p);
    GLHarness harness(kSide, kSide);
    Primitives drawn;
    harness.Paint([&] { drawn = Parse(Feedback([&] { DrawTriangulationGL(t, kDomain, kDomain); })); });

    using Pixel = std::pair<long, long>;
    using Segment = std::pair<Pixel, Pixel>;
    auto unordered = [](Pixel a, Pixel b) { return a < b ? Segment{a, b} : Segment{b, a}; };
    auto pixel = [](QPointF p) { return Pixel{std::lround(p.x()), std::lround(p.y())}; };
    std::set<Segment> edges;
    for (auto const& [a, b] : drawn.segments) edges.insert(unordered(pixel(a), pixel(b)));
    Pixel const sw{30, 25}, se{230, 25}, ne{230, 225}, nw{30, 225}, c{130, 125};
    std::set<Segment> const expected = {unordered(sw, se), unordered(se, ne), unordered(ne, nw), unordered(nw, sw),
                                        unordered(sw, c),  unordered(se, c),  unordered(ne, c),  unordered(nw, c)};
    EXPECT_EQ(drawn.segments.size(), 8u);
    EXPECT_EQ(edges, expected);
}

}  // namespace
