// Column text (.csv, .txt, .dat): one row "x y u v" per grid node, in any
// order; fields separated by commas, tabs or blanks (decided by the first
// row); an optional header line naming the columns; '#' comment lines. An
// empty cell or NaN in u or v masks the node. The nodes must make a complete
// regular grid: a missing or doubled node is named by its coordinates and
// lines.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/readers.h"

namespace corvane::formats {

namespace {

constexpr std::size_t max_columns = 64;
constexpr char const* column_names[4] = {"x", "y", "u", "v"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Splits a line into at most max_columns fields; the count may exceed it
// (then only the first max_columns are kept).
struct Fields {
    std::array<std::string_view, max_columns> field;
    std::size_t count = 0;
};

void split(std::string_view line, char delimiter, Fields& out) {
    out.count = 0;
    if (delimiter == ' ') {
        std::size_t at = 0;
        while (true) {
            while (at < line.size() && is_blank(line[at])) ++at;
            if (at == line.size()) return;
            std::size_t const start = at;
            while (at < line.size() && !is_blank(line[at])) ++at;
            if (out.count < max_columns) out.field[out.count] = trimmed(line.substr(start, at - start));
            ++out.count;
        }
    }
    std::size_t start = 0;
    while (true) {
        std::size_t const end = line.find(delimiter, start);
        std::string_view const piece =
            line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (out.count < max_columns) out.field[out.count] = trimmed(piece);
        ++out.count;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

enum class Number { ok, empty, bad };

Number parse_number(std::string_view text, double& value) {
    if (text.empty()) return Number::empty;
    if (text.front() == '+') text.remove_prefix(1);
    auto const [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ptr != text.data() + text.size()) return Number::bad;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value unset. A negative exponent made it too
        // small for a double, which reads as zero; otherwise it is too large,
        // infinite, and refused as such.
        std::size_t const e = text.find_first_of("eE");
        bool const tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        bool const negative = text.front() == '-';
        double const magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        value = negative ? -magnitude : magnitude;
        return Number::ok;
    }
    return ec == std::errc() ? Number::ok : Number::bad;
}

std::string lowered_name(std::string_view field) {
    // "u [m/s]" or "x (mm)" name the column before the unit.
    std::size_t const unit = field.find_first_of("[(");
    std::string name(trimmed(field.substr(0, unit)));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string shown(std::string_view token) {
    std::string out = "'";
    for (char c : token.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out + (token.size() > 40 ? "...'" : "'");
}

struct Row {
    double x, y;
    Vector2 sample;
};

class ColumnText {
public:
    ColumnText(std::string_view text, std::string const& name, ReadOptions const& options)
        : text_(text), name_(name), options_(options) {}

    FieldReadResult read() {
        constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
        if (text_.starts_with(byte_order_mark)) text_.remove_prefix(byte_order_mark.size());
        rows_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
        lines_.reserve(rows_.capacity());
        advise_huge_pages(rows_.data(), rows_.capacity() * sizeof(Row));
        advise_huge_pages(lines_.data(), lines_.capacity() * sizeof(std::uint32_t));
        std::size_t at = 0;
        std::uint32_t line_number = 0;
        Fields fields;
        while (at < text_.size()) {
            if (line_number != std::numeric_limits<std::uint32_t>::max() && plain_row(at)) {
                ++line_number;
                lines_.push_back(line_number);
                continue;
            }
            std::size_t end = text_.find('\n', at);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(at, end - at);
            at = end + 1;
            if (line_number == std::numeric_limits<std::uint32_t>::max())
                return fail("it has more lines than can be read");
            ++line_number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            std::size_t const first = line.find_first_not_of(" \t\v\f");
            if (first == std::string_view::npos || line[first] == '#') continue;
            if (!delimiter_) {
                delimiter_ = line.find(',') != std::string_view::npos    ? ','
                             : line.find('\t') != std::string_view::npos ? '\t'
                                                                         : ' ';
                split(line, delimiter_, fields);
                double ignored;
                if (parse_number(fields.field[0], ignored) == Number::bad) {
                    if (std::string const problem = read_header(fields, line_number); !problem.empty())
                        return fail(problem);
                    continue;
                }
                column_count_ = 4;
            }
            split(line, delimiter_, fields);
            if (fields.count != column_count_)
                return fail("line " + std::to_string(line_number) + " has " + std::to_string(fields.count) +
                            " columns, but " + (has_header_ ? "the header names " : "the rows have ") +
                            std::to_string(column_count_) + (has_header_ ? "" : " (x y u v)"));
            Row row;
            double* const targets[4] = {&row.x, &row.y, &row.sample.x, &row.sample.y};
            for (int c = 0; c < 4; ++c) {
                std::string_view const field = fields.field[column_of_[c]];
                Number const status = parse_number(field, *targets[c]);
                bool const coordinate = c < 2;
                if (status == Number::empty && !coordinate) *targets[c] = std::numeric_limits<double>::quiet_NaN();
                if (status == Number::bad || (coordinate && (status == Number::empty || !std::isfinite(*targets[c]))))
                    return fail("line " + std::to_string(line_number) + ": the " + column_names[c] + " value " +
                                shown(field) + " is not " + (coordinate ? "a finite number" : "a number"));
            }
            rows_.push_back(row);
            lines_.push_back(line_number);
        }
        if (rows_.empty()) return fail("there are no rows of x y u v");
        return make_grid();
    }

private:
    FieldReadResult fail(std::string const& problem) const { return read_failure(name_, problem); }

    // The common row, four plain numbers in the order x y u v, read in one
    // pass from `at` to past its end of line; false (with `at` unchanged)
    // for anything else, which the general path then reads and judges.
    bool plain_row(std::size_t& at) {
        bool const plain_columns =
            column_count_ == 4 && column_of_[0] == 0 && column_of_[1] == 1 && column_of_[2] == 2 && column_of_[3] == 3;
        if (!delimiter_ || !plain_columns) return false;
        char const* p = text_.data() + at;
        char const* const end = text_.data() + text_.size();
        auto skip_blanks = [&] {
            while (p != end && (*p == ' ' || (*p == '\t' && delimiter_ != '\t'))) ++p;
        };
        Row row;
        double* const targets[4] = {&row.x, &row.y, &row.sample.x, &row.sample.y};
        for (int c = 0; c < 4; ++c) {
            skip_blanks();
            auto const [next, ec] = std::from_chars(p, end, *targets[c]);
            if (ec != std::errc() || next == p) return false;
            p = next;
            char const* const before = p;
            skip_blanks();
            if (c == 3) break;
            if (delimiter_ == ' ') {
                if (p == before) return false;
            } else {
                if (p == end || *p != delimiter_) return false;
                ++p;
            }
        }
        if (p != end && *p == '\r') ++p;
        if (p != end && *p != '\n') return false;
        if (!std::isfinite(row.x) || !std::isfinite(row.y)) return false;
        rows_.push_back(row);
        at = static_cast<std::size_t>(p - text_.data()) + 1;
        return true;
    }

    std::string read_header(Fields const& fields, std::uint32_t line_number) {
        has_header_ = true;
        column_count_ = fields.count;
        if (fields.count > max_columns)
            return "the header on line " + std::to_string(line_number) + " names more than " +
                   std::to_string(max_columns) + " columns";
        // The names each column goes by; --u and --v replace those of u and v.
        std::vector<std::string> wanted[4] = {{"x"}, {"y"}, {"u", "vx", "ux", "u_x"}, {"v", "vy", "uy", "u_y"}};
        if (!options_.u_name.empty()) wanted[2] = {lowered_name(options_.u_name)};
        if (!options_.v_name.empty()) wanted[3] = {lowered_name(options_.v_name)};
        bool all_found = true;
        for (int c = 0; c < 4; ++c) {
            bool found = false;
            for (std::size_t k = 0; k < fields.count && !found; ++k)
                for (std::string const& name : wanted[c])
                    if (lowered_name(fields.field[k]) == name) {
                        column_of_[c] = k;
                        found = true;
                        break;
                    }
            all_found = all_found && found;
        }
        if (all_found) return {};
        // A header of four other names only labels the columns x y u v.
        bool const named_options = !options_.u_name.empty() || !options_.v_name.empty();
        if (fields.count == 4 && !named_options) {
            for (int c = 0; c < 4; ++c) column_of_[c] = static_cast<std::size_t>(c);
            return {};
        }
        std::string present;
        for (std::size_t k = 0; k < fields.count; ++k) present += (k ? ", " : "") + shown(fields.field[k]);
        return "the header on line " + std::to_string(line_number) + " does not name the columns x, y, u and v (" +
               read_option_mark(ReadOption::u) + " and " + read_option_mark(ReadOption::v) +
               " name others); the columns present: " + present;
    }

    // The distinct values of one coordinate, increasing. Stops (empty) once
    // there are more than the rows could fill as a grid of two per axis.
    static std::vector<double> distinct(std::vector<Row> const& rows, double Row::*coordinate) {
        std::unordered_set<double> seen;
        std::size_t const most = rows.size() / 2;
        double previous = std::numeric_limits<double>::quiet_NaN();
        for (Row const& row : rows) {
            double const value = row.*coordinate;
            if (value == previous) continue;
            previous = value;
            if (seen.insert(value == 0.0 ? 0.0 : value).second && seen.size() > most) return {};
        }
        std::vector<double> values(seen.begin(), seen.end());
        std::sort(values.begin(), values.end());
        return values;
    }

    static std::size_t index_of(std::vector<double> const& values, double value, std::size_t& hint) {
        if (hint + 1 < values.size() && values[hint + 1] == value) return ++hint;
        if (hint < values.size() && values[hint] == value) return hint;
        hint = static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), value) - values.begin());
        return hint;
    }

    std::string node_text(double x, double y) const {
        return "the node at x = " + number_text(x) + ", y = " + number_text(y);
    }

    // The problem of rows too few for the grid their coordinates span (a
    // diagonal of n rows spans n by n nodes), found from the rows alone: the
    // first node doubled in the order of the rows, else the first missing.
    std::string incomplete_grid(std::vector<double> const& xs, std::vector<double> const& ys) const {
        std::vector<std::pair<std::size_t, std::size_t>> nodes;  // (node, row)
        nodes.reserve(rows_.size());
        std::size_t hint_x = 0, hint_y = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r)
            nodes.emplace_back(index_of(ys, rows_[r].y, hint_y) * xs.size() + index_of(xs, rows_[r].x, hint_x), r);
        std::sort(nodes.begin(), nodes.end());
        std::size_t doubled = rows_.size(), missing = 0;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (k > 0 && nodes[k].first == nodes[k - 1].first) {
                bool const second = k == 1 || nodes[k - 2].first != nodes[k].first;
                if (second && (doubled == rows_.size() || nodes[k].second < nodes[doubled].second)) doubled = k;
            } else if (nodes[k].first == missing) {
                ++missing;
            }
        }
        if (doubled == rows_.size())
            return node_text(xs[missing % xs.size()], ys[missing / xs.size()]) +
                   " is missing: the rows do not make the complete grid of " + std::to_string(xs.size()) + " by " +
                   std::to_string(ys.size()) + " nodes their coordinates span";
        Row const& row = rows_[nodes[doubled].second];
        return node_text(row.x, row.y) + " appears twice, on lines " +
               std::to_string(lines_[nodes[doubled - 1].second]) + " and " +
               std::to_string(lines_[nodes[doubled].second]);
    }

    FieldReadResult make_grid() {
        std::vector<double> const xs = distinct(rows_, &Row::x);
        std::vector<double> const ys = distinct(rows_, &Row::y);
        for (auto const& [values, axis] : {std::pair{&xs, "x"}, std::pair{&ys, "y"}}) {
            if (values->empty())
                return fail(std::string("the rows do not make a grid: ") + axis + " takes more distinct values than " +
                            std::to_string(rows_.size()) + " rows can fill with at least 2 nodes on each axis");
            if (values->size() < 2)
                return fail(std::string("every row has the same ") + axis +
                            ", but a field needs at least 2 columns and 2 rows");
        }
        if (std::string const problem = check_grid_counts(xs.size(), ys.size(), 0, 0); !problem.empty())
            return fail(problem);
        AxisFrame const x_axis = uniform_axis(xs, "x");
        if (!x_axis.error.empty()) return fail(x_axis.error);
        AxisFrame const y_axis = uniform_axis(ys, "y");
        if (!y_axis.error.empty()) return fail(y_axis.error);

        std::size_t const nx = xs.size();
        std::size_t const ny = ys.size();
        if (nx * ny > rows_.size()) return fail(incomplete_grid(xs, ys));
        std::vector<Vector2> samples = sample_buffer(nx * ny);
        std::vector<std::uint32_t> line_of_node(nx * ny, 0);
        std::size_t hint_x = 0, hint_y = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            Row const& row = rows_[r];
            std::size_t const k = index_of(ys, row.y, hint_y) * nx + index_of(xs, row.x, hint_x);
            if (line_of_node[k] != 0)
                return fail(node_text(row.x, row.y) + " appears twice, on lines " + std::to_string(line_of_node[k]) +
                            " and " + std::to_string(lines_[r]));
            line_of_node[k] = lines_[r];
            samples[k] = row.sample;
        }
        for (std::size_t k = 0; k < nx * ny; ++k)
            if (line_of_node[k] == 0)
                return fail(node_text(xs[k % nx], ys[k / nx]) +
                            " is missing: the rows do not make the complete grid of " + std::to_string(nx) + " by " +
                            std::to_string(ny) + " nodes their coordinates span");
        std::vector<Row>().swap(rows_);
        DataFrame const frame{x_axis.origin, y_axis.origin, x_axis.spacing, y_axis.spacing};
        return assemble_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), frame,
                              {}, name_, "csv");
    }

    std::string_view text_;
    std::string const& name_;
    ReadOptions const& options_;
    char delimiter_ = 0;
    bool has_header_ = false;
    std::size_t column_count_ = 4;
    std::size_t column_of_[4] = {0, 1, 2, 3};
    std::vector<Row> rows_;
    std::vector<std::uint32_t> lines_;
};

}  // namespace

FieldReadResult parse_column_text(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    return ColumnText(bytes, name, options).read();
}

}  // namespace corvane::formats
