/*
 * Merges masked cells row by row into runs, then draws one quad per run by scaling cell indices
 * with the column and row counts stored beside them.
 */
#include "display/masked_cells.h"

#include <GL/gl.h>

#include "field/regular_grid_field.h"

MaskedCells FindMaskedCells(corvane::RegularGridField const& field) {
    MaskedCells cells;
    if (!field.has_mask()) return cells;
    std::int32_t const nx = field.x_samples();
    std::int32_t const ny = field.y_samples();
    cells.columns = nx - 1;
    cells.rows = ny - 1;
    // Cell (i, j) has the corners (i, j) to (i + 1, j + 1).
    auto const masked = [&](std::int32_t i, std::int32_t j) {
        // One masked node at i = 2 inside the grid masks cells 1 and 2 in the rows above and below
        // it.
        return field.is_masked_node(i, j) || field.is_masked_node(i + 1, j) || field.is_masked_node(i, j + 1) ||
               field.is_masked_node(i + 1, j + 1);
    };
    for (std::int32_t j = 0; j < cells.rows; ++j) {
        for (std::int32_t i = 0; i < cells.columns;) {
            if (!masked(i, j)) {
                ++i;
                continue;
            }
            std::int32_t last = i;
            while (last + 1 < cells.columns && masked(last + 1, j)) ++last;
            cells.runs.push_back({j, i, last});
            i = last + 1;
        }
    }
    return cells;
}

void DrawMaskedCellsGL(MaskedCells const& cells) {
    if (cells.empty()) return;
    // The return above also guards these divisions, since a field without a mask leaves both
    // counts at 0.
    double const cellWidth = 1.0 / cells.columns;
    double const cellHeight = 1.0 / cells.rows;
    glColor3d(0.85, 0.85, 0.85);
    glBegin(GL_QUADS);
    for (MaskedCellRun const& run : cells.runs) {
        double const x0 = run.first * cellWidth;
        // The inclusive last needs + 1 to reach the cell's right edge: with 4 columns, run 1 to 2
        // spans 0.25 to 0.75.
        double const x1 = (run.last + 1) * cellWidth;
        double const y0 = run.row * cellHeight;
        double const y1 = (run.row + 1) * cellHeight;
        glVertex2d(x0, y0);
        glVertex2d(x1, y0);
        glVertex2d(x1, y1);
        glVertex2d(x0, y1);
    }
    glEnd();
    glColor3d(0.0, 0.0, 0.0);
}
