// The grid of a column text file, made from its rows: the distinct x and y
// values must be uniformly spaced, and every node of the grid they span must
// come from exactly one row.

#include "formats/column_text_grid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/field_assembly.h"

namespace corvane::formats::detail {

namespace {

// The distinct values of one coordinate, increasing. Stops (empty) once
// there are more than the rows could fill as a grid of two per axis.
std::vector<double> distinct(std::vector<Row> const& rows, double Row::*coordinate) {
    std::unordered_set<double> seen;
    // A complete grid with at least two nodes on the other axis repeats each value at least twice,
    // so 6 rows allow 3 distinct values and a fourth ends the scan. The callers read an empty
    // result as too many values.
    std::size_t const most = rows.size() / 2;
    // NaN equals nothing, so the first row always gets past the comparison below.
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (Row const& row : rows) {
        double const value = row.*coordinate;
        // Files written row by row hold one coordinate constant over long runs; skipping a repeat
        // saves a hash lookup.
        if (value == previous) continue;
        previous = value;
        // Both zeros are stored as +0.0, so the axis value does not depend on which sign came
        // first.
        if (seen.insert(value == 0.0 ? 0.0 : value).second && seen.size() > most) return {};
    }
    std::vector<double> values(seen.begin(), seen.end());
    std::sort(values.begin(), values.end());
    return values;
}

// Finds the position of a value that must be present in the sorted values. The hint is the
// position found last: the next one is tried first, then the same one, so rows in grid order avoid
// the binary search. With values 0, 1, 2 and a hint of 2, a value of 0 matches neither and is
// searched for.
inline std::size_t index_of(std::vector<double> const& values, double value, std::size_t& hint) {
    if (hint + 1 < values.size() && values[hint + 1] == value) return ++hint;
    if (hint < values.size() && values[hint] == value) return hint;
    hint = static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), value) - values.begin());
    return hint;
}

std::string node_text(double x, double y) { return "the node at x = " + number_text(x) + ", y = " + number_text(y); }

// The problem of rows too few for the grid their coordinates span (a
// diagonal of n rows spans n by n nodes), found from the rows alone: the
// first node doubled in the order of the rows, else the first missing.
std::string incomplete_grid(std::vector<Row> const& rows, std::vector<std::uint32_t> const& lines,
                            std::vector<double> const& xs, std::vector<double> const& ys) {
    std::vector<std::pair<std::size_t, std::size_t>> nodes;  // (node, row)
    nodes.reserve(rows.size());
    std::size_t hint_x = 0, hint_y = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        nodes.emplace_back(index_of(ys, rows[r].y, hint_y) * xs.size() + index_of(xs, rows[r].x, hint_x), r);
    // Sorting by node, then row, puts rows of the same node side by side in file order.
    std::sort(nodes.begin(), nodes.end());
    // A `doubled` of rows.size() means none was found; `missing` is the lowest node number not yet
    // met, so nodes 0, 1, 3 leave it at 2.
    std::size_t doubled = rows.size(), missing = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k > 0 && nodes[k].first == nodes[k - 1].first) {
            // Only a node's second row counts, and the earliest such row wins. With node 2 on rows
            // 3 and 6 and node 5 on rows 1 and 4, node 5 is reported, because row 4 comes before
            // row 6.
            bool const second = k == 1 || nodes[k - 2].first != nodes[k].first;
            if (second && (doubled == rows.size() || nodes[k].second < nodes[doubled].second)) doubled = k;
        } else if (nodes[k].first == missing) {
            ++missing;
        }
    }
    if (doubled == rows.size())
        return node_text(xs[missing % xs.size()], ys[missing / xs.size()]) +
               " is missing: the rows do not make the complete grid of " + std::to_string(xs.size()) + " by " +
               std::to_string(ys.size()) + " nodes their coordinates span";
    // `doubled` indexes the sorted pairs, not the rows; the pair just before it is the node's
    // first row.
    Row const& row = rows[nodes[doubled].second];
    return node_text(row.x, row.y) + " appears twice, on lines " + std::to_string(lines[nodes[doubled - 1].second]) +
           " and " + std::to_string(lines[nodes[doubled].second]);
}

}  // namespace

FieldReadResult make_grid(std::vector<Row> rows, std::vector<std::uint32_t> const& lines, std::string const& name,
                          ReadInterruption const& interruption) {
    auto fail = [&](std::string const& problem) { return read_failure(name, problem); };
    if (interruption.asked()) return interrupted_read();
    std::vector<double> const xs = distinct(rows, &Row::x);
    if (interruption.asked()) return interrupted_read();
    std::vector<double> const ys = distinct(rows, &Row::y);
    if (interruption.asked()) return interrupted_read();
    for (auto const& [values, axis] : {std::pair{&xs, "x"}, std::pair{&ys, "y"}}) {
        if (values->empty())
            return fail(std::string("the rows do not make a grid: ") + axis + " takes more distinct values than " +
                        std::to_string(rows.size()) + " rows can fill with at least 2 nodes on each axis");
        if (values->size() < 2)
            return fail(std::string("every row has the same ") + axis +
                        ", but a field needs at least 2 columns and 2 rows");
    }
    // This also bounds the node count to what the 32-bit casts at the end can hold.
    if (std::string const problem = check_grid_counts(xs.size(), ys.size(), 0, 0); !problem.empty())
        return fail(problem);
    AxisFrame const x_axis = uniform_axis(xs, "x");
    if (!x_axis.error.empty()) return fail(x_axis.error);
    AxisFrame const y_axis = uniform_axis(ys, "y");
    if (!y_axis.error.empty()) return fail(y_axis.error);

    std::size_t const nx = xs.size();
    std::size_t const ny = ys.size();
    // Checked before the node buffers are allocated, since few rows can span many nodes: 1000 rows
    // with 500 distinct values on each axis span 250,000.
    if (nx * ny > rows.size()) return fail(incomplete_grid(rows, lines, xs, ys));
    std::vector<Vector2> samples = sample_buffer(nx * ny);
    // Zero marks a node no row has filled, which relies on line numbers starting at 1.
    std::vector<std::uint32_t> line_of_node(nx * ny, 0);
    std::size_t hint_x = 0, hint_y = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Row const& row = rows[r];
        // Nodes run along x first, from the lowest y: with nx = 3, the third x on the second y is
        // node 1 * 3 + 2 = 5.
        std::size_t const k = index_of(ys, row.y, hint_y) * nx + index_of(xs, row.x, hint_x);
        if (line_of_node[k] != 0)
            return fail(node_text(row.x, row.y) + " appears twice, on lines " + std::to_string(line_of_node[k]) +
                        " and " + std::to_string(lines[r]));
        line_of_node[k] = lines[r];
        samples[k] = row.sample;
    }
    for (std::size_t k = 0; k < nx * ny; ++k)
        if (line_of_node[k] == 0)
            return fail(node_text(xs[k % nx], ys[k / nx]) + " is missing: the rows do not make the complete grid of " +
                        std::to_string(nx) + " by " + std::to_string(ny) + " nodes their coordinates span");
    // The swap releases the storage at once, where clear() would keep the capacity.
    std::vector<Row>().swap(rows);
    DataFrame const frame{x_axis.origin, y_axis.origin, x_axis.spacing, y_axis.spacing};
    // The mask is empty because masked nodes already carry NaN in their samples.
    return assemble_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), frame, {},
                          name, "csv");
}

}  // namespace corvane::formats::detail
