#pragma once

#include <cstdint>
#include <vector>

namespace corvane {
class RegularGridField;
}

// The land of a field: the square half a grid step round each masked node,
// clipped to the domain, where the field gives no direction and no line
// goes (the coast lies half-way between a masked and an unmasked node), as
// the saved pictures draw it. Found once per opened field and kept as runs
// of neighbouring masked nodes along each row, so that a large masked
// region is a few quads at every paint rather than a test of every node.
struct MaskedCellRun {
    std::int32_t row;    // j of the nodes
    std::int32_t first;  // i of the first masked node
    std::int32_t last;   // i of the last masked node, inclusive
};

struct MaskedCells {
    std::int32_t columns = 0;  // cells per row: x_samples - 1
    std::int32_t rows = 0;     // y_samples - 1
    std::vector<MaskedCellRun> runs;

    bool empty() const { return runs.empty(); }
};

// None for a field without a mask, such as every .vec field.
MaskedCells FindMaskedCells(corvane::RegularGridField const& field);

// Fills the land in light grey, in unit-square coordinates, and leaves the
// colour black for the next layer.
void DrawMaskedCellsGL(MaskedCells const& cells);
