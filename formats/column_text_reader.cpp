// Column text (.csv, .txt, .dat): one row "x y u v" per grid node, in any
// order; fields separated by commas, tabs or blanks (decided by the first
// row); an optional header line naming the columns; '#' comment lines. An
// empty cell or NaN in u or v masks the node. The nodes must make a complete
// regular grid: a missing or doubled node is named by its coordinates and
// lines (column_text_grid.cpp).

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formats/column_text_grid.h"
#include "formats/field_assembly.h"
#include "formats/read_interruption.h"
#include "formats/readers.h"

namespace corvane::formats {

namespace {

using detail::Row;

// Turns rows of text into samples stored row by row, the layout a field needs, in two stages.
// First the lines are scanned into rows_, with the line number of each in lines_; the first line
// that is neither blank nor a comment fixes the delimiter and the column order for the rest. A
// fast path takes rows of four plain numbers and leaves anything else to a general path, which
// alone words the errors about lines. Then the distinct x and y values become the axes, and each
// row is placed at its node, which shows up doubled and missing nodes.
constexpr std::size_t max_columns = 64;
constexpr char const* column_names[4] = {"x", "y", "u", "v"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    // Quotes come off after the outer blanks, and blanks inside them stay. The size test keeps a
    // lone quote from counting as both the opening and the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Splits a line into at most max_columns fields; the count may exceed it
// (then only the first max_columns are kept).
struct Fields {
    std::array<std::string_view, max_columns> field;
    std::size_t count = 0;
};

// With ' ' as delimiter a run of blanks separates once and blanks at either end make no field. Any
// other delimiter ends a field each time, so "1,2,,4" gives four fields with the third empty,
// which is how an empty cell stays visible. Entries of out.field from out.count on are left over
// from earlier lines.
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

// Reads the whole field as one number: text left over after it, as in "12abc", makes it bad. An
// empty field has its own status because the caller accepts it in u and v but not in x and y.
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
        // "1e-400" is read as 0 and "1e400" as infinity, which the finite test in read() then
        // turns down for a coordinate.
        bool const tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        bool const negative = text.front() == '-';
        double const magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        value = negative ? -magnitude : magnitude;
        return Number::ok;
    }
    // A lone "+" leaves an empty range, where ptr equals the end although nothing was read; only
    // ec tells that it is bad.
    return ec == std::errc() ? Number::ok : Number::bad;
}

// Header fields and the names given as options both pass through here, so "U [m/s]" and "u"
// compare equal. The cast to unsigned char is needed because std::tolower is undefined for
// negative values.
std::string lowered_name(std::string_view field) {
    // "u [m/s]" or "x (mm)" name the column before the unit.
    std::size_t const unit = field.find_first_of("[(");
    std::string name(trimmed(field.substr(0, unit)));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Makes a field fit for a message: control characters become '?' and anything past 40 characters
// is cut, so a binary or very long field cannot flood it.
std::string shown(std::string_view token) {
    std::string out = "'";
    for (char c : token.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out + (token.size() > 40 ? "...'" : "'");
}

class ColumnText {
public:
    ColumnText(std::string_view text, std::string const& name, ReadOptions const& options)
        : text_(text), name_(name), options_(options), interruption_(options.interrupted) {}

    FieldReadResult read() {
        reserve_rows();
        std::size_t at = 0;
        std::uint32_t line_number = 0;
        Fields fields;
        while (at < text_.size()) {
            if (interruption_.after_value()) return interrupted_read();
            if (line_number != std::numeric_limits<std::uint32_t>::max() && plain_row(at)) {
                ++line_number;
                lines_.push_back(line_number);
                continue;
            }
            std::size_t end = text_.find('\n', at);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view const line = text_.substr(at, end - at);
            at = end + 1;
            if (line_number == std::numeric_limits<std::uint32_t>::max())
                return fail("it has more lines than can be read");
            ++line_number;
            if (std::string const problem = read_line(line, line_number, fields); !problem.empty())
                return fail(problem);
        }
        if (rows_.empty()) return fail("there are no rows of x y u v");
        return detail::make_grid(std::move(rows_), lines_, name_, interruption_);
    }

private:
    FieldReadResult fail(std::string const& problem) const { return read_failure(name_, problem); }

    // The common row, four plain numbers in the order x y u v, read in one
    // pass from `at` to past its end of line; false (with `at` unchanged)
    // for anything else, which the general path then reads and judges.
    bool plain_row(std::size_t& at) {
        // Until the general path has seen the first row there is no delimiter, so that row and any
        // header never come this way.
        bool const plain_columns =
            column_count_ == 4 && column_of_[0] == 0 && column_of_[1] == 1 && column_of_[2] == 2 && column_of_[3] == 3;
        if (!delimiter_ || !plain_columns) return false;
        char const* p = text_.data() + at;
        char const* const end = text_.data() + text_.size();
        // Never skips '\n', so a row that is too short fails here instead of taking numbers from
        // the next line.
        auto skip_blanks = [&] {
            while (p != end && (*p == ' ' || (*p == '\t' && delimiter_ != '\t'))) ++p;
        };
        Row row;
        double* const targets[4] = {&row.x, &row.y, &row.sample.x, &row.sample.y};
        for (int c = 0; c < 4; ++c) {
            skip_blanks();
            auto const [next, ec] = std::from_chars(p, end, *targets[c]);
            // An empty cell, a quoted number or a leading '+' stops here; the general path accepts
            // these.
            if (ec != std::errc() || next == p) return false;
            p = next;
            char const* const before = p;
            skip_blanks();
            if (c == 3) break;
            if (delimiter_ == ' ') {
                // "1-2" would otherwise be read as the two numbers 1 and -2; the general path sees
                // a single bad field.
                if (p == before) return false;
            } else {
                if (p == end || *p != delimiter_) return false;
                ++p;
            }
        }
        if (p != end && *p == '\r') ++p;
        // Anything after the fourth number, such as a fifth column, leaves the row to the general
        // path, which reports the count.
        if (p != end && *p != '\n') return false;
        if (!std::isfinite(row.x) || !std::isfinite(row.y)) return false;
        rows_.push_back(row);
        at = static_cast<std::size_t>(p - text_.data()) + 1;
        return true;
    }

    // Room for a row per line, after a byte order mark is dropped.
    void reserve_rows() {
        constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
        if (text_.starts_with(byte_order_mark)) text_.remove_prefix(byte_order_mark.size());
        rows_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
        lines_.reserve(rows_.capacity());
        advise_huge_pages(rows_.data(), rows_.capacity() * sizeof(Row));
        advise_huge_pages(lines_.data(), lines_.capacity() * sizeof(std::uint32_t));
    }

    // Any line the plain path did not take: a blank or comment line, the
    // first line (which decides the delimiter and may be the header), or a
    // row read column by column. Returns the problem, if any.
    std::string read_line(std::string_view line, std::uint32_t line_number, Fields& fields) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t const first = line.find_first_not_of(" \t\v\f");
        if (first == std::string_view::npos || line[first] == '#') return {};
        if (!delimiter_) {
            delimiter_ = line.find(',') != std::string_view::npos    ? ','
                         : line.find('\t') != std::string_view::npos ? '\t'
                                                                     : ' ';
            split(line, delimiter_, fields);
            double ignored;
            if (parse_number(fields.field[0], ignored) == Number::bad) return read_header(fields, line_number);
            column_count_ = 4;
        }
        split(line, delimiter_, fields);
        if (fields.count != column_count_)
            return "line " + std::to_string(line_number) + " has " + std::to_string(fields.count) + " columns, but " +
                   (has_header_ ? "the header names " : "the rows have ") + std::to_string(column_count_) +
                   (has_header_ ? "" : " (x y u v)");
        return read_row(fields, line_number);
    }

    // x y u v from the columns they are in; an empty u or v masks the node.
    std::string read_row(Fields const& fields, std::uint32_t line_number) {
        Row row;
        double* const targets[4] = {&row.x, &row.y, &row.sample.x, &row.sample.y};
        for (int c = 0; c < 4; ++c) {
            std::string_view const field = fields.field[column_of_[c]];
            Number const status = parse_number(field, *targets[c]);
            bool const coordinate = c < 2;
            if (status == Number::empty && !coordinate) *targets[c] = std::numeric_limits<double>::quiet_NaN();
            if (status == Number::bad || (coordinate && (status == Number::empty || !std::isfinite(*targets[c]))))
                return "line " + std::to_string(line_number) + ": the " + column_names[c] + " value " + shown(field) +
                       " is not " + (coordinate ? "a finite number" : "a number");
        }
        rows_.push_back(row);
        lines_.push_back(line_number);
        return {};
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

    std::string_view text_;
    std::string const& name_;
    ReadOptions const& options_;
    ReadInterruption interruption_;
    // 0 until the first row has been seen.
    char delimiter_ = 0;
    bool has_header_ = false;
    std::size_t column_count_ = 4;
    // The field index of x, y, u and v, in that order.
    std::size_t column_of_[4] = {0, 1, 2, 3};
    std::vector<Row> rows_;
    std::vector<std::uint32_t> lines_;
};

}  // namespace

// The reader lives only for this call, so the references it keeps to the arguments stay valid
// throughout.
FieldReadResult parse_column_text(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    return ColumnText(bytes, name, options).read();
}

}  // namespace corvane::formats
