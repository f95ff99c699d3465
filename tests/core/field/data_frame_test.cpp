/*
 * Checks how a RegularGridField relates its drawing domain, whose longer side is 512, to the data
 * coordinates of a DataFrame, and how masked nodes affect lookups. The framed fields come from one
 * helper and hold the same vector at every unmasked node, so the results depend only on the frame,
 * the grid size and the mask. A field built without a frame serves as the contrast: its
 * coordinates pass through unchanged.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"

namespace corvane {
namespace {

// The mask is either empty, which gives a field without one, or holds nx * ny entries in the order
// of the samples; a longer one would write past them. Masked nodes get NaN.
RegularGridField framed_field(std::int32_t nx, std::int32_t ny, DataFrame frame, std::vector<std::uint8_t> mask = {}) {
    std::vector<Vector2> samples(static_cast<std::size_t>(nx * ny), Vector2{1.0, 0.5});
    for (std::size_t k = 0; k < mask.size(); ++k)
        if (mask[k]) samples[k] = {NAN, NAN};
    return RegularGridField(std::move(samples), nx, ny, frame, std::move(mask));
}

struct FrameCase {
    char const* name;
    std::int32_t nx, ny;
    DataFrame frame;
    // The last value is the longer physical side divided by 512, one scale for both axes.
    double width, height, data_per_domain;
};

class FrameDomain : public ::testing::TestWithParam<FrameCase> {};

// The domain follows the physical extents, (nx - 1) dx by (ny - 1) dy, with
// the longer side at 512: unlike .vec's rule, which uses the sample counts.
TEST_P(FrameDomain, FollowsThePhysicalExtents) {
    FrameCase const& c = GetParam();
    RegularGridField const field = framed_field(c.nx, c.ny, c.frame);
    EXPECT_EQ(field.width(), c.width);
    EXPECT_EQ(field.height(), c.height);
    EXPECT_EQ(field.data_units_per_domain_unit(), c.data_per_domain);
    EXPECT_TRUE(field.has_frame());
    EXPECT_FALSE(field.has_mask());
}

// TallCells spans 4 * 1 by 4 * 4 data units, so the height is 512, the width 4 / 16 * 512 = 128
// and the scale 16 / 512. The origin of FlatCells, (10, 20), has no effect on its size.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDomain,
    ::testing::Values(FrameCase{"SquareGridSquareCells", 21, 21, {-3, -3, 0.3, 0.3}, 512, 512, 6.0 / 512},
                      FrameCase{"WiderGrid", 5, 3, {0, 0, 1, 1}, 512, 256, 4.0 / 512},
                      FrameCase{"TallCells", 5, 5, {0, 0, 1, 4}, 128, 512, 16.0 / 512},
                      FrameCase{"FlatCells", 3, 5, {10, 20, 8, 1}, 512, 128, 16.0 / 512}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(DataFrame, ConvertsBetweenDomainAndDataCoordinates) {
    // The extents are 20 * 0.25 = 5 by 10 * 0.25 = 2.5, so the domain is 512 by 256 and its far
    // corner lies at (-3 + 5, 5 + 2.5).
    RegularGridField const field = framed_field(21, 11, {-3, 5, 0.25, 0.25});
    Point2 const corner = field.domain_to_data({field.width(), field.height()});
    EXPECT_EQ(corner.x, 2.0);  // -3 + 20 * 0.25
    EXPECT_DOUBLE_EQ(corner.y, 7.5);
    // Both offsets from the origin, 2.5 and 1, are divided by the longer extent 5, giving 256 and
    // 102.4; dividing y by its own extent 2.5 would stretch the field.
    Point2 const back = field.data_to_domain({-0.5, 6.0});
    EXPECT_DOUBLE_EQ(back.x, 2.5 / 5.0 * 512.0);
    EXPECT_DOUBLE_EQ(back.y, 1.0 / 5.0 * 512.0);
}

TEST(DataFrame, AVecFieldHasNoneAndConvertsByIdentity) {
    RegularGridField const field(std::vector<Vector2>(6, Vector2{1, 0}), 3, 2);
    EXPECT_FALSE(field.has_frame());
    EXPECT_FALSE(field.has_mask());
    EXPECT_EQ(field.data_units_per_domain_unit(), 1.0);
    Point2 const p = field.domain_to_data({3.5, -1.25});
    EXPECT_EQ(p.x, 3.5);
    EXPECT_EQ(p.y, -1.25);
    EXPECT_FALSE(field.is_in_masked_cell({1.0, 1.0}));
}

// Node (1, 1) of a 4 x 3 grid masked: the points nearer to it than to any
// other node are outside the flow; the rest of the four cells around it,
// half-way points included, keep a direction.
TEST(NodeMask, TheCellOfAMaskedNodeIsMaskedAndHasNoDirection) {
    std::vector<std::uint8_t> mask(12, 0);
    // Samples and mask run row by row, so node (i, j) is entry j * 4 + i, here 5.
    mask[1 * 4 + 1] = 1;
    RegularGridField const field = framed_field(4, 3, {0, 0, 1, 1}, mask);
    ASSERT_TRUE(field.has_mask());
    EXPECT_TRUE(field.is_masked_node(1, 1));
    EXPECT_FALSE(field.is_masked_node(2, 1));
    // Four nodes make three steps across the 512 wide domain.
    double const cell = 512.0 / 3.0;
    struct Probe {
        double gx, gy;  // in grid steps
        bool masked;
    } const probes[] = {
        {1.0, 1.0, true},  {1.4, 0.6, true},  {0.6, 1.4, true},  {1.49, 1.49, true},  // nearest the masked node
        {1.5, 1.0, false}, {1.0, 0.5, false}, {0.5, 0.5, false},                      // half-way: water
        {0.4, 0.4, false}, {1.6, 1.0, false}, {1.0, 1.6, false},                      // nearer to other nodes
        {2.5, 0.5, false}, {1.0, 2.0, false}, {3.0, 2.0, false}, {0.0, 0.0, false}};
    for (Probe const& probe : probes) {
        Point2 const p{probe.gx * cell, probe.gy * cell};
        EXPECT_EQ(field.is_in_masked_cell(p), probe.masked) << probe.gx << ", " << probe.gy;
        // NaN spreads through any sum, so a plain blend of the four corners would be NaN at (1.6,
        // 1.0) too. A number there shows that the masked sample is left out.
        Vector2 const v = field.direction_at(p);
        EXPECT_EQ(std::isnan(v.x), probe.masked) << probe.gx << ", " << probe.gy;
        if (!probe.masked) {
            // The samples (1, 0.5) are longer than 1, so this also checks that the direction is
            // normalised.
            EXPECT_NEAR(std::hypot(v.x, v.y), 1.0, 1e-15) << probe.gx << ", " << probe.gy;
        }
    }
}

}  // namespace
}  // namespace corvane
