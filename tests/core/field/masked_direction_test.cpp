// Directions beside masked nodes: the bilinear blend of a cell's unmasked
// corners with their weights renormalised, continuous across cell borders.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"

namespace corvane {
namespace {

// A 3 x 3 grid over [0, 2]^2 (domain cells of 256 units) whose node (i, j)
// holds (1 + i, j - i / 2) unless listed in `masked`.
RegularGridField field_with_masked(std::vector<std::int32_t> const& masked) {
    std::vector<Vector2> samples;
    for (std::int32_t j = 0; j < 3; ++j)
        for (std::int32_t i = 0; i < 3; ++i) samples.push_back({1.0 + i, j - i * 0.5});
    std::vector<std::uint8_t> mask(9, 0);
    for (std::int32_t const k : masked) {
        mask[static_cast<std::size_t>(k)] = 1;
        samples[static_cast<std::size_t>(k)] = {NAN, NAN};
    }
    return RegularGridField(std::move(samples), 3, 3, DataFrame{}, std::move(mask));
}

Vector2 unit(double x, double y) {
    double const length = std::hypot(x, y);
    return {x / length, y / length};
}

struct CellCase {
    char const* name;
    std::vector<std::int32_t> masked;  // node indices j * 3 + i
    double tx, ty;                     // in cell (0, 0)
};

class PartlyMaskedCell : public ::testing::TestWithParam<CellCase> {};

// The direction is the weighted mean of the cell's unmasked corners.
TEST_P(PartlyMaskedCell, BlendsItsUnmaskedCorners) {
    CellCase const& c = GetParam();
    RegularGridField const field = field_with_masked(c.masked);
    double const weights[4] = {(1 - c.tx) * (1 - c.ty), c.tx * (1 - c.ty), (1 - c.tx) * c.ty, c.tx * c.ty};
    std::int32_t const corners[4] = {0, 1, 3, 4};
    double x = 0.0, y = 0.0, total = 0.0;
    for (int k = 0; k < 4; ++k) {
        if (field.is_masked_node(corners[k] % 3, corners[k] / 3)) continue;
        Vector2 const s = field.sample(corners[k] % 3, corners[k] / 3);
        x += weights[k] * s.x;
        y += weights[k] * s.y;
        total += weights[k];
    }
    ASSERT_GT(total, 0.0);
    Vector2 const expected = unit(x / total, y / total);
    Vector2 const v = field.direction_at({c.tx * 256.0, c.ty * 256.0});
    EXPECT_NEAR(v.x, expected.x, 1e-15);
    EXPECT_NEAR(v.y, expected.y, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartlyMaskedCell,
                         ::testing::Values(CellCase{"OneCornerMasked", {4}, 0.3, 0.2},
                                           CellCase{"OneCornerMaskedHalfWay", {4}, 0.5, 0.7},
                                           CellCase{"TwoCornersMasked", {1, 4}, 0.45, 0.8},
                                           CellCase{"DiagonalCornersMasked", {0, 4}, 0.6, 0.3},
                                           CellCase{"ThreeCornersMasked", {1, 3, 4}, 0.2, 0.5}),
                         [](auto const& info) { return std::string(info.param.name); });

// Across the border between two cells, both beside the masked node (1, 1),
// and between a partly masked cell and an unmasked one, the direction does
// not jump.
TEST(PartlyMaskedCell, DirectionIsContinuousAcrossCellBorders) {
    RegularGridField const field = field_with_masked({4});
    double const border = 256.0, near = std::ldexp(1.0, -30);
    struct Crossing {
        Point2 below, above;
    } const crossings[] = {
        {{border - near, 70.0}, {border, 70.0}},    // cells (0, 0) and (1, 0), beside the masked node
        {{70.0, border - near}, {70.0, border}},    // cells (0, 0) and (0, 1)
        {{400.0, border - near}, {400.0, border}},  // cells (1, 0) and (1, 1)
    };
    for (Crossing const& c : crossings) {
        Vector2 const a = field.direction_at(c.below);
        Vector2 const b = field.direction_at(c.above);
        ASSERT_FALSE(std::isnan(a.x) || std::isnan(b.x));
        EXPECT_NEAR(a.x, b.x, 1e-7) << c.above.x << ", " << c.above.y;
        EXPECT_NEAR(a.y, b.y, 1e-7) << c.above.x << ", " << c.above.y;
    }
    // A mask with no masked corner in a cell leaves its blend as it was.
    RegularGridField const masked = field_with_masked({0});
    RegularGridField const plain = field_with_masked({});
    Point2 const far{400.0, 420.0};
    EXPECT_EQ(masked.direction_at(far).x, plain.direction_at(far).x);
    EXPECT_EQ(masked.direction_at(far).y, plain.direction_at(far).y);
}

// Samples near the largest double still give a direction beside the mask.
TEST(PartlyMaskedCell, HugeSamplesKeepTheirDirection) {
    std::vector<Vector2> samples(4, Vector2{1.5e308, 1.5e308});
    samples[3] = {NAN, NAN};
    RegularGridField const field(std::move(samples), 2, 2, DataFrame{}, {0, 0, 0, 1});
    Vector2 const v = field.direction_at({100.0, 100.0});
    EXPECT_NEAR(v.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(v.y, std::sqrt(0.5), 1e-15);
}

}  // namespace
}  // namespace corvane
