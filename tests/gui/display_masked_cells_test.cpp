// Masked cells: found from the node mask of a field, drawn light grey; a
// field without a mask draws nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/masked_cells.h"
#include "display_gl_harness.h"
#include "field/regular_grid_field.h"

namespace {

using corvane::RegularGridField;
using corvane::Vector2;

// 5 × 5 nodes (4 × 4 cells) along x, with the given nodes masked as a
// reader masks them: NaN samples marked in the node mask.
RegularGridField FieldMasking(std::vector<std::pair<int, int>> const& nodes) {
    std::vector<Vector2> samples(25, Vector2(1.0, 0.0));
    std::vector<std::uint8_t> mask(nodes.empty() ? 0 : 25, 0);
    for (auto const& [i, j] : nodes) {
        std::size_t const k = static_cast<std::size_t>(j * 5 + i);
        samples[k] = Vector2(std::nan(""), std::nan(""));
        mask[k] = 1;
    }
    return RegularGridField(std::move(samples), 5, 5, corvane::DataFrame{}, std::move(mask));
}

struct MaskCase {
    char const* name;
    std::vector<std::pair<int, int>> nodes;
    std::vector<MaskedCellRun> runs;
};

// A masked node masks the square half a step round it: the runs are of
// neighbouring masked nodes along a row.
TEST(MaskedCells, AreTheSquaresOfTheMaskedNodes) {
    MaskCase const cases[] = {
        {"none", {}, {}},
        {"middle node", {{2, 2}}, {{2, 2, 2}}},
        {"corner node", {{0, 0}}, {{0, 0, 0}}},
        {"two nodes of a row", {{0, 4}, {4, 4}}, {{4, 0, 0}, {4, 4, 4}}},
        {"neighbours", {{1, 1}, {2, 1}}, {{1, 1, 2}}},
    };
    for (MaskCase const& c : cases) {
        SCOPED_TRACE(c.name);
        MaskedCells const cells = FindMaskedCells(FieldMasking(c.nodes));
        ASSERT_EQ(cells.runs.size(), c.runs.size());
        for (std::size_t k = 0; k < c.runs.size(); ++k) {
            EXPECT_EQ(cells.runs[k].row, c.runs[k].row);
            EXPECT_EQ(cells.runs[k].first, c.runs[k].first);
            EXPECT_EQ(cells.runs[k].last, c.runs[k].last);
        }
    }
}

// Node (2, 2) masks the middle square [0.375, 0.625]² of the unit square,
// and nothing else; the corner node's square stops at the domain's edge.
TEST(MaskedCells, AreDrawnLightGrey) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    GLHarness harness(400, 400);
    MaskedCells const cells = FindMaskedCells(FieldMasking({{2, 2}, {0, 0}}));
    QImage const picture = harness.Paint([&] { DrawMaskedCellsGL(cells); });
    QColor const grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    for (auto const& [u, v] : {std::pair{0.4, 0.4}, {0.5, 0.5}, {0.6, 0.55}, {0.05, 0.05}})
        EXPECT_TRUE(IsColour(picture, harness.ToImage(u, v), grey)) << u << " " << v;
    for (auto const& [u, v] : {std::pair{0.3, 0.5}, {0.5, 0.7}, {0.2, 0.05}, {0.05, 0.2}})
        EXPECT_TRUE(IsColour(picture, harness.ToImage(u, v), Qt::white)) << u << " " << v;

    MaskedCells const none = FindMaskedCells(FieldMasking({}));
    QImage const plain = harness.Paint([&] { DrawMaskedCellsGL(none); });
    EXPECT_EQ(plain, harness.Paint({}));
}

}  // namespace
