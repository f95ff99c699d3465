#pragma once

#include <cstdint>
#include <vector>

namespace corvane {
class RegularGridField;
}

// The cells of a field that lie outside the flow: those with a masked
// corner, a node whose sample is not finite (how a field read from data
// stores a masked node). Kept as runs of neighbouring cells along each row,
// so that a large masked region is a few quads rather than one per cell.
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
    // Whether unit-square point (u, v) lies in a masked cell.
    bool contains(double u, double v) const;
};

MaskedCells FindMaskedCells(corvane::RegularGridField const& field);

// Fills every masked cell in light grey, in unit-square coordinates, and
// leaves the colour black for the next layer.
void DrawMaskedCellsGL(MaskedCells const& cells);
