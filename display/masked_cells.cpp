/*
 * Scans the mask row by row into runs of neighbouring nodes, then draws one quad per run, scaling
 * node indices to the unit square by the cell counts stored with the runs.
 */
#include "display/masked_cells.h"

#include <GL/gl.h>

#include <algorithm>

#include "field/regular_grid_field.h"

MaskedCells FindMaskedCells(corvane::RegularGridField const& field) {
    MaskedCells cells;
    // The cell counts stay 0 here, but with no runs the drawing returns before dividing by them.
    if (!field.has_mask()) return cells;
    std::int32_t const nx = field.x_samples();
    std::int32_t const ny = field.y_samples();
    cells.columns = nx - 1;
    cells.rows = ny - 1;
    for (std::int32_t j = 0; j < ny; ++j) {
        for (std::int32_t i = 0; i < nx;) {
            if (!field.is_masked_node(i, j)) {
                ++i;
                continue;
            }
            std::int32_t last = i;
            while (last + 1 < nx && field.is_masked_node(last + 1, j)) ++last;
            cells.runs.push_back({j, i, last});
            // Resumes after the run: with nodes 2 to 4 masked, {j, 2, 4} is stored and i becomes
            // 5.
            i = last + 1;
        }
    }
    return cells;
}

void DrawMaskedCellsGL(MaskedCells const& cells) {
    if (cells.empty()) return;
    glColor3d(0.85, 0.85, 0.85);
    glBegin(GL_QUADS);
    // Node k's square reaches half a step either side of it, within the domain.
    auto const edge = [](double node, double cells) { return std::clamp(node, 0.0, cells) / cells; };
    // With 10 columns, a run from 0 to 2 spans x from 0 (clamped from -0.5) to 0.25.
    for (MaskedCellRun const& run : cells.runs) {
        double const x0 = edge(run.first - 0.5, cells.columns);
        double const x1 = edge(run.last + 0.5, cells.columns);
        double const y0 = edge(run.row - 0.5, cells.rows);
        double const y1 = edge(run.row + 0.5, cells.rows);
        glVertex2d(x0, y0);
        glVertex2d(x1, y0);
        glVertex2d(x1, y1);
        glVertex2d(x0, y1);
    }
    glEnd();
    glColor3d(0.0, 0.0, 0.0);
}
