#pragma once

#include <cstdint>
#include <vector>

namespace corvane {
class RegularGridField;
}

// The cells of a field that lie outside the flow: those with a masked
// corner node, the cells in which the field gives no direction. Found once
// per opened field and kept as runs of neighbouring cells along each row, so
// that a large masked region is a few quads at every paint rather than a
// test of every cell.
struct MaskedCellRun {
    std::int32_t row;    // j of the cells
    std::int32_t first;  // i of the first cell
    std::int32_t last;   // i of the last cell, inclusive
};

struct MaskedCells {
    std::int32_t columns = 0;  // cells per row: x_samples - 1
    std::int32_t rows = 0;     // y_samples - 1
    std::vector<MaskedCellRun> runs;

    bool empty() const { return runs.empty(); }
};

// None for a field without a mask, such as every .vec field.
MaskedCells FindMaskedCells(corvane::RegularGridField const& field);

// Fills every masked cell in light grey, in unit-square coordinates, and
// leaves the colour black for the next layer.
void DrawMaskedCellsGL(MaskedCells const& cells);
