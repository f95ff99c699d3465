// The density energy of a placement (density_energy.h).
//
// The blur is separable: along the rows, then along the columns, each row of
// the output independent of the others, so both run on all cores. A cell is
// unmasked when its centre (moved into the domain) lies in no masked cell of
// the field; its area is the part of it inside the domain, so that the last
// row and column of a domain whose sides are not whole count by their size.

#include "placement/density_energy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::detail {

namespace {

// Arc length put into the cell of each piece's midpoint; pieces this long
// or shorter land at most a quarter unit from the cell they belong to.
constexpr double piece_length = 0.5;

struct Raster {
    long columns, rows;
    std::vector<double> values;  // row by row
    double& at(long i, long j) { return values[static_cast<std::size_t>(j * columns + i)]; }
};

// Blurs `in` along its rows and then its columns with the kernel
// `weights` (weights[k] for offsets k and -k); outside the raster is 0.
// Only the rows [first_row, end_row) of the result are made: the energy
// reads no row nearer the border than d, and each row of the second pass
// costs the kernel's whole width in rows of the first.
void blur(Raster& in, std::vector<double> const& weights, Workers& workers, long first_row, long end_row) {
    long const nx = in.columns, ny = in.rows, radius = static_cast<long>(weights.size()) - 1;
    std::vector<double> along_rows(in.values.size());
    workers.split(static_cast<std::size_t>(ny), 16, [&](std::size_t first, std::size_t last) {
        for (auto j = static_cast<long>(first); j < static_cast<long>(last); ++j) {
            double const* row = in.values.data() + j * nx;
            double* out = along_rows.data() + j * nx;
            // Each value spread to its neighbours: a row of lines is mostly
            // empty cells, which cost nothing.
            std::fill(out, out + nx, 0.0);
            for (long i = 0; i < nx; ++i) {
                double const v = row[i];
                if (v == 0.0) continue;
                long const from = std::max(0L, i - radius), to = std::min(nx - 1, i + radius);
                for (long m = from; m <= to; ++m) out[m] += weights[static_cast<std::size_t>(std::abs(m - i))] * v;
            }
        }
    });
    long const rows = std::max(0L, end_row - first_row);
    workers.split(static_cast<std::size_t>(rows), 16, [&](std::size_t first, std::size_t last) {
        for (long j = first_row + static_cast<long>(first); j < first_row + static_cast<long>(last); ++j) {
            double* out = in.values.data() + j * nx;
            std::fill(out, out + nx, 0.0);
            for (long k = -radius; k <= radius; ++k) {
                if (j + k < 0 || j + k >= ny) continue;
                double const w = weights[static_cast<std::size_t>(std::abs(k))];
                double const* row = along_rows.data() + (j + k) * nx;
                for (long i = 0; i < nx; ++i) out[i] += w * row[i];
            }
        }
    });
}

}  // namespace

double density_energy(std::vector<Streamline const*> const& lines, RegularGridField const& field, double d,
                      Workers& workers) {
    double const width = field.width(), height = field.height();
    long const nx = std::max(1L, static_cast<long>(std::ceil(width)));
    long const ny = std::max(1L, static_cast<long>(std::ceil(height)));
    bool const has_mask = field.has_mask();
    Raster length{nx, ny, std::vector<double>(static_cast<std::size_t>(nx * ny), 0.0)};
    // Without a mask the area is a product of a row's and a column's, and
    // so is its blur: no raster of it is made.
    Raster area{nx, has_mask ? ny : 0, std::vector<double>(has_mask ? length.values.size() : 0, 0.0)};
    std::vector<char> masked(has_mask ? length.values.size() : 0, 0);
    for (long j = 0; j < area.rows; ++j)
        for (long i = 0; i < nx; ++i) {
            Point2 const centre{std::min(i + 0.5, width), std::min(j + 0.5, height)};
            bool const land = field.is_in_masked_cell(centre);
            masked[static_cast<std::size_t>(j * nx + i)] = land;
            if (!land)
                area.at(i, j) = (std::min(i + 1.0, width) - static_cast<double>(i)) *
                                (std::min(j + 1.0, height) - static_cast<double>(j));
        }
    for (Streamline const* line : lines) {
        Streamline const& s = *line;
        for (std::size_t k = 1; k < s.size(); ++k) {
            Point2 const a = s[k - 1], b = s[k];
            double const l = std::sqrt(squared_length(b - a));
            if (!(l > 0.0)) continue;
            long const pieces = static_cast<long>(std::ceil(l / piece_length));
            double const piece = l / static_cast<double>(pieces);
            for (long p = 0; p < pieces; ++p) {
                double const t = (static_cast<double>(p) + 0.5) / static_cast<double>(pieces);
                long const i = std::clamp(static_cast<long>(a.x + (b.x - a.x) * t), 0L, nx - 1);
                long const j = std::clamp(static_cast<long>(a.y + (b.y - a.y) * t), 0L, ny - 1);
                length.at(i, j) += piece;
            }
        }
    }
    double const sigma = 0.5 * d;
    std::vector<double> weights(static_cast<std::size_t>(std::ceil(3.0 * sigma)) + 1);
    for (std::size_t k = 0; k < weights.size(); ++k)
        weights[k] = std::exp(-0.5 * static_cast<double>(k * k) / (sigma * sigma));
    // The rows the energy reads: those whose centres lie at least d from the
    // lower and the upper border.
    long first_row = 0;
    while (first_row < ny && static_cast<double>(first_row) + 0.5 < d) ++first_row;
    long end_row = first_row;
    while (end_row < ny && static_cast<double>(end_row) + 0.5 <= height - d) ++end_row;
    blur(length, weights, workers, first_row, end_row);
    Raster along_x{nx, 1, std::vector<double>(static_cast<std::size_t>(nx))};
    Raster along_y{ny, 1, std::vector<double>(static_cast<std::size_t>(ny))};
    if (has_mask) {
        blur(area, weights, workers, first_row, end_row);
    } else {
        for (long i = 0; i < nx; ++i) along_x.at(i, 0) = std::min(i + 1.0, width) - static_cast<double>(i);
        for (long j = 0; j < ny; ++j) along_y.at(j, 0) = std::min(j + 1.0, height) - static_cast<double>(j);
        blur(along_x, weights, workers, 0, 1);
        blur(along_y, weights, workers, 0, 1);
    }

    // Masked cells counted in every square of side 2 r + 1 cells, through
    // the sums over the rectangles from the origin.
    long const r = static_cast<long>(std::floor(d));
    std::vector<long> sums(has_mask ? static_cast<std::size_t>((nx + 1) * (ny + 1)) : 0, 0);
    auto sum_at = [&](long i, long j) -> long& { return sums[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    for (long j = 0; j < (has_mask ? ny : 0); ++j)
        for (long i = 0; i < nx; ++i)
            sum_at(i + 1, j + 1) =
                masked[static_cast<std::size_t>(j * nx + i)] + sum_at(i, j + 1) + sum_at(i + 1, j) - sum_at(i, j);
    auto masked_near = [&](long i, long j) {
        long const i0 = std::max(0L, i - r), i1 = std::min(nx, i + r + 1);
        long const j0 = std::max(0L, j - r), j1 = std::min(ny, j + r + 1);
        return sum_at(i1, j1) - sum_at(i0, j1) - sum_at(i1, j0) + sum_at(i0, j0) > 0;
    };
    std::vector<double> row_squares(static_cast<std::size_t>(ny), 0.0);
    std::vector<long> row_cells(static_cast<std::size_t>(ny), 0);
    workers.split(static_cast<std::size_t>(ny), 16, [&](std::size_t first, std::size_t last) {
        for (auto j = static_cast<long>(first); j < static_cast<long>(last); ++j) {
            double const y = static_cast<double>(j) + 0.5;
            if (y < d || y > height - d) continue;
            for (long i = 0; i < nx; ++i) {
                double const x = static_cast<double>(i) + 0.5;
                if (x < d || x > width - d || (has_mask && masked_near(i, j))) continue;
                double const a = has_mask ? area.at(i, j) : along_x.at(i, 0) * along_y.at(j, 0);
                double const e = (a > 0.0 ? length.at(i, j) / a : 0.0) * d - 1.0;
                row_squares[static_cast<std::size_t>(j)] += e * e;
                ++row_cells[static_cast<std::size_t>(j)];
            }
        }
    });
    double squares = 0.0;
    long cells = 0;
    for (long j = 0; j < ny; ++j) {
        squares += row_squares[static_cast<std::size_t>(j)];
        cells += row_cells[static_cast<std::size_t>(j)];
    }
    return cells > 0 ? std::sqrt(squares / static_cast<double>(cells)) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace corvane::detail
