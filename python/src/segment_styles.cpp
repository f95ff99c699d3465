#include "python/src/segment_styles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

namespace corvane::python {

namespace py = pybind11;
using namespace py::literals;

namespace {

using Points = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Grid = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Indices = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
using Colours = py::array_t<std::uint32_t, py::array::c_style | py::array::forcecast>;

// Where a point lies in the grid: the cell's lower left node (the cell
// before the border on the right and top borders, as the engine takes it)
// and the fractions across the cell.
struct CellPlace {
    std::int64_t i, j;
    double tx, ty;
};

std::int64_t cell_index(double g, std::int64_t cells) {
    double f = std::floor(g);
    if (!(f >= 0.0)) f = 0.0;  // NaN too
    if (f > static_cast<double>(cells - 1)) f = static_cast<double>(cells - 1);
    return static_cast<std::int64_t>(f);
}

// Beside a NaN node: the blend over the corners with a finite value, their
// weights renormalised; NaN where the nearest corner (every corner nearest
// at a tie) holds none. The operations in the order of the package's
// former NumPy code, so that the values are the same doubles.
double beside_masked_nodes(double const* grid, std::int64_t nx, CellPlace const& c) {
    double total = 0.0, weighted = 0.0;
    bool all_nearest_nan = true;
    struct Corner {
        int di, dj;
        double wx, wy;
        bool nearest_x, nearest_y;
    };
    Corner const corners[] = {{0, 0, 1.0 - c.tx, 1.0 - c.ty, c.tx <= 0.5, c.ty <= 0.5},
                              {1, 0, c.tx, 1.0 - c.ty, c.tx >= 0.5, c.ty <= 0.5},
                              {0, 1, 1.0 - c.tx, c.ty, c.tx <= 0.5, c.ty >= 0.5},
                              {1, 1, c.tx, c.ty, c.tx >= 0.5, c.ty >= 0.5}};
    for (Corner const& k : corners) {
        double const value = grid[(c.j + k.dj) * nx + c.i + k.di];
        bool const finite = std::isfinite(value);
        double const weight = finite ? k.wx * k.wy : 0.0;
        total += weight;
        weighted += weight * (finite ? value : 0.0);
        all_nearest_nan = all_nearest_nan && (!(k.nearest_x && k.nearest_y) || !finite);
    }
    if (all_nearest_nan || total == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return weighted / total;
}

// The bilinear interpolation of each grid at the points (x, y in the
// field's coordinates), the cells found once for all grids.
py::list grid_values_at(std::vector<Grid> const& grids, double x0, double spacing_x, double y0, double spacing_y,
                        Points const& points) {
    if (points.ndim() != 2 || points.shape(1) != 2) throw py::value_error("points must be an (n, 2) array");
    if (grids.empty()) return py::list();
    py::ssize_t const ny = grids[0].ndim() == 2 ? grids[0].shape(0) : 0;
    py::ssize_t const nx = grids[0].ndim() == 2 ? grids[0].shape(1) : 0;
    for (Grid const& grid : grids)
        if (grid.ndim() != 2 || grid.shape(0) != ny || grid.shape(1) != nx || nx < 2 || ny < 2)
            throw py::value_error("the grids must be 2-D, of one shape, at least 2 by 2");
    py::ssize_t const n = points.shape(0);
    std::vector<py::array_t<double>> out;
    std::vector<double const*> in;
    std::vector<double*> values;
    for (Grid const& grid : grids) {
        out.emplace_back(n);
        in.push_back(grid.data());
        values.push_back(out.back().mutable_data());
    }
    double const* xy = points.data();
    {
        py::gil_scoped_release const release;
        for (py::ssize_t k = 0; k < n; ++k) {
            double const gx = (xy[2 * k] - x0) / spacing_x;
            double const gy = (xy[2 * k + 1] - y0) / spacing_y;
            CellPlace c{cell_index(gx, nx - 1), cell_index(gy, ny - 1), 0.0, 0.0};
            c.tx = gx - static_cast<double>(c.i);
            c.ty = gy - static_cast<double>(c.j);
            std::int64_t const corner = c.j * nx + c.i;
            for (std::size_t g = 0; g < in.size(); ++g) {
                double const* grid = in[g];
                double const low_left = grid[corner], low_right = grid[corner + 1];
                double const up_left = grid[corner + nx], up_right = grid[corner + nx + 1];
                double const bottom = low_left + c.tx * (low_right - low_left);
                double const top = up_left + c.tx * (up_right - up_left);
                double const blend = bottom + c.ty * (top - bottom);
                values[g][k] = std::isfinite(blend) ? blend : beside_masked_nodes(grid, nx, c);
            }
        }
    }
    py::list list;
    for (auto& array : out) list.append(std::move(array));
    return list;
}

// The distinct keys, each segment's slot among them: an open-addressing
// table, as the keys of a few hundred colours and widths repeat along lines.
class KeyTable {
public:
    explicit KeyTable(std::size_t count) {
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        keys_.resize(size);
        used_.assign(size, 0);
        shift_ = 64 - std::countr_zero(size);
    }

    std::size_t slot_of(std::uint64_t key) {
        std::size_t s = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
        std::size_t const mask = keys_.size() - 1;
        while (used_[s] && keys_[s] != key) s = (s + 1) & mask;
        if (!used_[s]) {
            used_[s] = 1;
            keys_[s] = key;
            distinct_.push_back(s);
        }
        return s;
    }

    std::uint64_t key(std::size_t slot) const { return keys_[slot]; }
    std::size_t size() const { return keys_.size(); }
    std::vector<std::size_t> const& distinct_slots() const { return distinct_; }

private:
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint8_t> used_;
    std::vector<std::size_t> distinct_;
    int shift_ = 0;
};

// The segments (each from points[first[s]] to the point after it) grouped
// by their key (drawn colour above, width level below), groups in the keys'
// order, each group's segments in line order; runs of consecutive segments
// of one group along a line make one polyline, a MOVETO starting each.
// Returns the groups' vertices and codes one after another, the bounds of
// each group in them, each group's first segment and each segment's group.
py::tuple segment_groups(Points const& points, Indices const& first, std::optional<Colours> const& colours,
                         std::optional<Indices> const& levels) {
    if (points.ndim() != 2 || points.shape(1) != 2) throw py::value_error("points must be an (n, 2) array");
    py::ssize_t const m = first.ndim() == 1 ? first.shape(0) : -1;
    if (m < 0) throw py::value_error("first must be 1-D");
    if ((colours && (colours->ndim() != 1 || colours->shape(0) != m)) ||
        (levels && (levels->ndim() != 1 || levels->shape(0) != m)))
        throw py::value_error("colours and levels take one value per segment");
    std::int64_t const* f = first.data();
    for (py::ssize_t s = 0; s < m; ++s)
        if (f[s] < 0 || f[s] + 1 >= points.shape(0)) throw py::value_error("a segment lies outside the points");

    std::uint32_t const* colour = colours ? colours->data() : nullptr;
    std::int64_t const* level = levels ? levels->data() : nullptr;
    py::array_t<std::int64_t> group_of(m);
    std::int64_t* group = group_of.mutable_data();
    std::vector<std::int64_t> order(static_cast<std::size_t>(m));
    std::vector<std::int64_t> starts_at;  // per group, into order
    std::vector<std::uint8_t> run_start(static_cast<std::size_t>(m));
    std::size_t vertex_count = 0;
    {
        py::gil_scoped_release const release;
        KeyTable table(static_cast<std::size_t>(m));
        std::vector<std::size_t> slot(static_cast<std::size_t>(m));
        for (py::ssize_t s = 0; s < m; ++s) {
            std::uint64_t key = colour ? static_cast<std::uint64_t>(colour[s]) << 32 : 0;
            if (level) key |= static_cast<std::uint64_t>(level[s]);
            slot[static_cast<std::size_t>(s)] = table.slot_of(key);
        }
        std::vector<std::size_t> distinct = table.distinct_slots();
        std::sort(distinct.begin(), distinct.end(),
                  [&](std::size_t a, std::size_t b) { return table.key(a) < table.key(b); });
        std::vector<std::int64_t> rank(table.size());
        for (std::size_t r = 0; r < distinct.size(); ++r) rank[distinct[r]] = static_cast<std::int64_t>(r);
        starts_at.assign(distinct.size() + 1, 0);
        for (py::ssize_t s = 0; s < m; ++s) {
            group[s] = rank[slot[static_cast<std::size_t>(s)]];
            ++starts_at[static_cast<std::size_t>(group[s]) + 1];
        }
        for (std::size_t g = 1; g < starts_at.size(); ++g) starts_at[g] += starts_at[g - 1];
        std::vector<std::int64_t> next(starts_at.begin(), starts_at.end() - 1);
        for (py::ssize_t s = 0; s < m; ++s) {
            order[static_cast<std::size_t>(next[static_cast<std::size_t>(group[s])]++)] = s;
            bool const starts = s == 0 || f[s] != f[s - 1] + 1 || group[s] != group[s - 1];
            run_start[static_cast<std::size_t>(s)] = starts ? 1 : 0;
            vertex_count += starts ? 2 : 1;
        }
    }

    std::size_t const groups = starts_at.empty() ? 0 : starts_at.size() - 1;
    py::array_t<double> vertices({static_cast<py::ssize_t>(vertex_count), py::ssize_t{2}});
    py::array_t<std::uint8_t> codes(static_cast<py::ssize_t>(vertex_count));
    py::array_t<std::int64_t> bounds(static_cast<py::ssize_t>(groups + 1));
    py::array_t<std::int64_t> first_of_group(static_cast<py::ssize_t>(groups));
    {
        double const* xy = points.data();
        double* v = vertices.mutable_data();
        std::uint8_t* c = codes.mutable_data();
        std::int64_t* b = bounds.mutable_data();
        std::int64_t* g0 = first_of_group.mutable_data();
        py::gil_scoped_release const release;
        constexpr std::uint8_t moveto = 1, lineto = 2;  // matplotlib's Path codes
        std::size_t out = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            b[g] = static_cast<std::int64_t>(out);
            g0[g] = order[static_cast<std::size_t>(starts_at[g])];
            for (auto k = starts_at[g]; k < starts_at[g + 1]; ++k) {
                std::int64_t const s = order[static_cast<std::size_t>(k)];
                std::int64_t const p = f[s];
                if (run_start[static_cast<std::size_t>(s)]) {
                    v[2 * out] = xy[2 * p];
                    v[2 * out + 1] = xy[2 * p + 1];
                    c[out++] = moveto;
                }
                v[2 * out] = xy[2 * p + 2];
                v[2 * out + 1] = xy[2 * p + 3];
                c[out++] = lineto;
            }
        }
        b[groups] = static_cast<std::int64_t>(out);
    }
    return py::make_tuple(vertices, codes, bounds, first_of_group, group_of);
}

}  // namespace

void bind_segment_styles(py::module_& m) {
    m.def("grid_values_at", &grid_values_at, "grids"_a, "x0"_a, "spacing_x"_a, "y0"_a, "spacing_y"_a, "points"_a,
          "Each grid's bilinear interpolation at the points, NaN nodes left out (NaN where the nearest is one).");
    m.def("segment_groups", &segment_groups, "points"_a, "first"_a, "colours"_a = py::none(), "levels"_a = py::none(),
          "(vertices, codes, bounds, first_of_group, group): the segments gathered by colour and width level.");
}

}  // namespace corvane::python
