#include "display/masked_cells.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "field/regular_grid_field.h"

namespace {

bool IsMaskedNode(corvane::Vector2 sample) { return !std::isfinite(sample.x) || !std::isfinite(sample.y); }

} // namespace

MaskedCells FindMaskedCells(corvane::RegularGridField const& field) {
    MaskedCells cells;
    std::int32_t const nx = field.x_samples();
    std::int32_t const ny = field.y_samples();
    cells.columns = nx - 1;
    cells.rows = ny - 1;
    // One pass over the nodes: a row of cells is masked where either of its
    // two rows of nodes has a masked node at its left or right corner.
    std::vector<std::uint8_t> below(static_cast<std::size_t>(nx));
    std::vector<std::uint8_t> above(static_cast<std::size_t>(nx));
    for (std::int32_t i = 0; i < nx; ++i) below[static_cast<std::size_t>(i)] = IsMaskedNode(field.sample(i, 0));
    for (std::int32_t j = 0; j + 1 < ny; ++j) {
        for (std::int32_t i = 0; i < nx; ++i) above[static_cast<std::size_t>(i)] = IsMaskedNode(field.sample(i, j + 1));
        std::int32_t start = -1;
        for (std::int32_t i = 0; i <= cells.columns; ++i) {
            auto const at = [](std::vector<std::uint8_t> const& nodes, std::int32_t k) {
                return nodes[static_cast<std::size_t>(k)] != 0;
            };
            bool const masked = i < cells.columns &&
                                (at(below, i) || at(below, i + 1) || at(above, i) || at(above, i + 1));
            if (masked && start < 0) start = i;
            if (!masked && start >= 0) {
                cells.runs.push_back({j, start, i - 1});
                start = -1;
            }
        }
        below.swap(above);
    }
    return cells;
}

bool MaskedCells::contains(double u, double v) const {
    if (runs.empty() || !(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) return false;
    std::int32_t const i = std::min(static_cast<std::int32_t>(u * columns), columns - 1);
    std::int32_t const j = std::min(static_cast<std::int32_t>(v * rows), rows - 1);
    auto const row = std::lower_bound(runs.begin(), runs.end(), j,
                                      [](MaskedCellRun const& run, std::int32_t r) { return run.row < r; });
    for (auto run = row; run != runs.end() && run->row == j; ++run)
        if (i >= run->first && i <= run->last) return true;
    return false;
}

void DrawMaskedCellsGL(MaskedCells const& cells) {
    if (cells.empty()) return;
    double const cellWidth = 1.0 / cells.columns;
    double const cellHeight = 1.0 / cells.rows;
    glColor3d(0.85, 0.85, 0.85);
    glBegin(GL_QUADS);
    for (MaskedCellRun const& run : cells.runs) {
        double const x0 = run.first * cellWidth;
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
