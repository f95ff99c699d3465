#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"

namespace corvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A field whose every sample is `v`.
RegularGridField constant_field(std::int32_t nx, std::int32_t ny, Vector2 v) {
    return RegularGridField(std::vector<Vector2>(static_cast<std::size_t>(nx * ny), v), nx, ny);
}

// A field with `left` in every sample of column 0 and `right` in column 1.
RegularGridField two_column_field(Vector2 left, Vector2 right) {
    return RegularGridField({left, right, left, right}, 2, 2);
}

// --- domain size ------------------------------------------------------------

struct DomainCase {
    char const* name;
    std::int32_t x_samples, y_samples;
    double width, height;
};

class DomainSize : public testing::TestWithParam<DomainCase> {};

TEST_P(DomainSize, LongerSideIs512AndTheRatioIsThatOfTheCounts) {
    DomainCase const& c = GetParam();
    RegularGridField const field = constant_field(c.x_samples, c.y_samples, {1, 0});
    EXPECT_EQ(field.width(), c.width);
    EXPECT_EQ(field.height(), c.height);
    DomainRectangle const box = field.bounding_box();
    EXPECT_EQ(box.min_corner.x, 0.0);
    EXPECT_EQ(box.min_corner.y, 0.0);
    EXPECT_EQ(box.max_corner.x, c.width);
    EXPECT_EQ(box.max_corner.y, c.height);
}

// 2/3 * 512 = 341.333...: scaling by the power of two 512 commutes with
// rounding, so the double equals 1024.0 / 3.0 exactly.
INSTANTIATE_TEST_SUITE_P(Field, DomainSize,
                         testing::Values(DomainCase{"wide_3_by_2", 3, 2, 512.0, 1024.0 / 3.0},
                                         DomainCase{"tall_2_by_4", 2, 4, 256.0, 512.0},
                                         DomainCase{"tall_2_by_3", 2, 3, 1024.0 / 3.0, 512.0},
                                         DomainCase{"square_5_by_5", 5, 5, 512.0, 512.0},
                                         DomainCase{"square_2_by_2", 2, 2, 512.0, 512.0},
                                         DomainCase{"wide_128_by_64", 128, 64, 512.0, 256.0}),
                         [](auto const& info) { return std::string(info.param.name); });

// --- direction_at -----------------------------------------------------------

struct DirectionCase {
    char const* name;
    RegularGridField field;
    Point2 p;
    Vector2 expected;
    double tolerance;
};

class DirectionAt : public testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionAt, InterpolatesThenNormalises) {
    DirectionCase const& c = GetParam();
    Vector2 const d = c.field.direction_at(c.p);
    EXPECT_NEAR(d.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(d.y, c.expected.y, c.tolerance);
}

// A 3 x 3 field (512 x 512, nodes every 256 units) with (3, 4) at the centre node.
RegularGridField centre_node_field() {
    std::vector<Vector2> samples(9, Vector2{1, 0});
    samples[1 * 3 + 1] = {3, 4};
    return RegularGridField(std::move(samples), 3, 3);
}

// A 3 x 2 field (512 x 341.33) whose last sample, column 2 and row 1, is (5, 12).
RegularGridField last_corner_field() {
    std::vector<Vector2> samples{{1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {5, 12}};
    return RegularGridField(std::move(samples), 3, 2);
}

constexpr double ulps = 4 * std::numeric_limits<double>::epsilon();

INSTANTIATE_TEST_SUITE_P(Field, DirectionAt,
                         testing::Values(
                             // |(3, 4)| = 5. The formula gives 3 * (1/5) = 0.6000000000000001, one ulp off 0.6.
                             DirectionCase{
                                 "node_sample_is_normalised", centre_node_field(), {256, 256}, {0.6, 0.8}, ulps},
                             // (1, 0) and (0, 1) averaged give (0.5, 0.5), of direction (1/sqrt 2, 1/sqrt 2).
                             DirectionCase{"halfway_between_unit_samples",
                                           two_column_field({1, 0}, {0, 1}),
                                           {256, 100},
                                           {std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                           ulps},
                             // (10, 0) and (0, 1) average to (5, 0.5) = (10, 1) / 2; |(10, 1)| = sqrt 101, so
                             // the direction is (10, 1) / sqrt 101 = (0.99503719020998915, 0.099503719020998915):
                             // the longer sample pulls the result towards x.
                             DirectionCase{"halfway_lengths_weight_the_mean",
                                           two_column_field({10, 0}, {0, 1}),
                                           {256, 100},
                                           {0.99503719020998915, 0.099503719020998915},
                                           ulps},
                             // |(5, 12)| = 13.
                             DirectionCase{"top_right_corner_is_the_last_sample",
                                           last_corner_field(),
                                           {512, 1024.0 / 3.0},
                                           {5.0 / 13.0, 12.0 / 13.0},
                                           ulps},
                             DirectionCase{"origin_is_the_first_sample", last_corner_field(), {0, 0}, {1, 0}, 0.0}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(DirectionAt, RightBorderIsEvaluatedInTheCellToItsLeft) {
    // On the right border the cell to the left is used with tx = 1:
    // 1 + 1 * (1e-17 - 1) = 1 + (-1) = 0, since 1e-17 is below half an ulp of 1.
    // Reading column 1 directly would give 1e-17 instead. Either way the
    // result must stay within the grid (no read past the last column).
    RegularGridField const field = two_column_field({1, 1}, {1e-17, 1});
    Vector2 const d = field.direction_at({512, 100});
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, 1.0);
}

TEST(DirectionAt, TopBorderIsEvaluatedInTheRowBelow) {
    // Same working as for the right border, along y: 1 + 1 * (1e-17 - 1) = 0.
    RegularGridField const field({{1, 1}, {1, 1}, {1e-17, 1}, {1e-17, 1}}, 2, 2);
    Vector2 const d = field.direction_at({100, 512});
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, 1.0);
}

// A zero blend has no direction, both components not a number: the rescaling
// that keeps tiny and huge blends their direction leaves it so.
TEST(DirectionAt, OppositeSamplesAveragedGiveNoDirection) {
    RegularGridField const field = two_column_field({1, 0}, {-1, 0});
    Vector2 const d = field.direction_at({256, 100});
    EXPECT_TRUE(std::isnan(d.x));
    EXPECT_TRUE(std::isnan(d.y));
}

// The lookup's grid coordinates are p / side * (samples - 1), divided: a side
// that is a power of two may be multiplied by its reciprocal instead only
// because that gives the same double. Random samples and points, with
// points on the borders, on cell edges and with subnormal coordinates, on
// fields whose sides are and are not powers of two.
TEST(DirectionAt, SameBitsAsTheFormulaThatDividesBySides) {
    struct Grid {
        std::int32_t nx, ny;
        bool framed;
        DataFrame frame;
    };
    Grid const grids[] = {{4, 4, false, {}},
                          {5, 3, false, {}},
                          {3, 7, false, {}},
                          {6, 4, true, {0.0, 0.0, 0.5, 0.25}},
                          {7, 5, true, {-3.0, 1.0, 0.1, 0.3}}};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (Grid const& g : grids) {
        std::vector<Vector2> samples(static_cast<std::size_t>(g.nx * g.ny));
        for (Vector2& v : samples) v = {2 * unit(rng) - 1, 2 * unit(rng) - 1};
        RegularGridField const field =
            g.framed ? RegularGridField(samples, g.nx, g.ny, g.frame, {}) : RegularGridField(samples, g.nx, g.ny);
        double const w = field.width(), h = field.height();
        auto expected = [&](Point2 p) {
            double const gx = p.x / w * (g.nx - 1), gy = p.y / h * (g.ny - 1);
            std::int32_t const i = std::min(static_cast<std::int32_t>(gx), g.nx - 2);
            std::int32_t const j = std::min(static_cast<std::int32_t>(gy), g.ny - 2);
            double const tx = gx - i, ty = gy - j;
            auto blend = [&](double Vector2::*c) {
                double const b = field.sample(i, j).*c + tx * (field.sample(i + 1, j).*c - field.sample(i, j).*c);
                double const t =
                    field.sample(i, j + 1).*c + tx * (field.sample(i + 1, j + 1).*c - field.sample(i, j + 1).*c);
                return b + ty * (t - b);
            };
            double const vx = blend(&Vector2::x), vy = blend(&Vector2::y);
            double const k = 1.0 / std::sqrt(vx * vx + vy * vy);
            return Vector2{vx * k, vy * k};
        };
        std::vector<Point2> points = {{0, 0}, {w, h}, {w, 0}, {4.9e-324, 1e-310}, {w / (g.nx - 1), h / (g.ny - 1)}};
        for (int k = 0; k < 2000; ++k) points.push_back({w * unit(rng), h * unit(rng)});
        for (int k = 0; k < 200; ++k) points.push_back({w * (k % g.nx) / (g.nx - 1), h * unit(rng)});
        for (Point2 const p : points) {
            Vector2 const d = field.direction_at(p), e = expected(p);
            ASSERT_TRUE(d.x == e.x && d.y == e.y) << g.nx << " x " << g.ny << " at " << p.x << ", " << p.y;
        }
    }
}

// --- is_in_domain -------------------------------------------------------------

struct DomainTestCase {
    char const* name;
    Point2 p;
    bool expected;
};

class IsInDomain : public testing::TestWithParam<DomainTestCase> {};

// A 3 x 2 field: 512 x 341.333... domain.
TEST_P(IsInDomain, ClosedRectangleWithoutNaN) {
    RegularGridField const field = constant_field(3, 2, {1, 0});
    EXPECT_EQ(field.is_in_domain(GetParam().p), GetParam().expected);
}

constexpr double height_3_by_2 = 1024.0 / 3.0;

INSTANTIATE_TEST_SUITE_P(
    Field, IsInDomain,
    testing::Values(DomainTestCase{"origin", {0, 0}, true},
                    DomainTestCase{"top_right_corner", {512, height_3_by_2}, true},
                    DomainTestCase{"inside", {100, 200}, true},
                    DomainTestCase{"left_of_the_domain", {-0.000001, 10}, false},
                    DomainTestCase{"below_the_domain", {10, -0.000001}, false},
                    DomainTestCase{"one_ulp_right_of_the_domain", {std::nextafter(512.0, 1e9), 10}, false},
                    DomainTestCase{"one_ulp_above_the_domain", {10, std::nextafter(height_3_by_2, 1e9)}, false},
                    DomainTestCase{"nan_x", {nan, 10}, false}, DomainTestCase{"nan_y", {10, nan}, false}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
