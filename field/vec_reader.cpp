// Reader of the .vec text format:
//
//   x_samples y_samples
//   vx vy   (column 0, row 0)
//   vx vy   (column 0, row 1)
//   ...     (all rows of column 0, then column 1, ...)
//
// The file is column by column (x outer, y inner) while the field stores its
// samples row by row, so sample (i, j) goes to index j * x_samples + i.
// Numbers are separated by any mix of blanks, tabs, CR, LF, VT and FF; what
// follows the last pair is not read.
//
// The whole file is read into one buffer, no larger than the input limit of
// field/bounded_read.h, and parsed in place with std::from_chars: no
// per-number allocation and no locale dependence (the desktop program sets
// the user's locale, which would change strtod's decimal point). Every
// rejection names the file and the place.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field/bounded_read.h"
#include "field/regular_grid_field.h"

namespace corvane {

namespace {

// Pairs between two questions of `interrupted`, less one: a power of two.
constexpr std::uint64_t question_mask = (std::uint64_t{1} << 16) - 1;
constexpr std::uint64_t max_pairs = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// A pair needs at least "x y" plus the separator in front of it.
constexpr std::uint64_t min_chars_per_pair = 4;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

VecReadResult failure(std::string message) { return {nullptr, std::move(message)}; }

// A token as it appears in a message: quoted, control bytes escaped, long
// tokens (a binary file has no separators) cut short.
std::string quoted(std::string_view token) {
    constexpr std::size_t max_shown = 40;
    std::string out = "'";
    for (std::size_t k = 0; k < token.size() && k < max_shown; ++k) {
        unsigned char const c = static_cast<unsigned char>(token[k]);
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (token.size() > max_shown) out += "...";
    out += "'";
    return out;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : cursor_(text.data()), end_(text.data() + text.size()) {}

    void skip_separators() {
        while (cursor_ != end_ && is_separator(*cursor_)) ++cursor_;
    }
    bool at_end() const { return cursor_ == end_; }
    char const* cursor() const { return cursor_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - cursor_); }

    // The token at the cursor (up to the next separator); the cursor moves past it.
    std::string_view take_token() {
        char const* const begin = cursor_;
        while (cursor_ != end_ && !is_separator(*cursor_)) ++cursor_;
        return {begin, static_cast<std::size_t>(cursor_ - begin)};
    }

    void move_to(char const* p) { cursor_ = p; }
    bool token_ends_at(char const* p) const { return p == end_ || is_separator(*p); }
    char const* end() const { return end_; }

private:
    char const* cursor_;
    char const* end_;
};

// --- counts -----------------------------------------------------------------

struct CountResult {
    std::uint64_t value = 0;
    std::string error;  // without the file name
};

CountResult read_count(Scanner& scanner, char const* what) {
    scanner.skip_separators();
    if (scanner.at_end()) return {0, std::string("the number of ") + what + " is missing: the file ends early"};
    std::string_view const token = scanner.take_token();
    std::string_view digits = token;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    bool const all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!all_digits) return {0, std::string("the number of ") + what + " " + quoted(token) + " is not a whole number"};
    std::uint64_t value = 0;
    auto const [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ptr;
    if (negative && (ec != std::errc() || value != 0))
        return {0, std::string("the number of ") + what + " " + quoted(token) + " is negative"};
    if (ec != std::errc()) return {0, std::string("the number of ") + what + " " + quoted(token) + " is too large"};
    if (value < 2)
        return {0, std::string("the number of ") + what + " is " + std::to_string(value) +
                       ", but a field needs at least 2 columns and 2 rows"};
    return {value, {}};
}

// --- sample values ----------------------------------------------------------

// from_chars reports both overflow and underflow as result_out_of_range and
// leaves the value unset. A value too small for a double is read as zero, as
// the usual decimal reading rounds it; only a too large one is refused. The
// two are told apart by the decimal exponent of the first significant digit,
// since out-of-range values lie beyond 1e308 or below 1e-323.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > highest - b) return highest;
    if (b < 0 && a < lowest - b) return lowest;
    return a + b;
}

bool is_too_small(std::string_view number) {
    if (!number.empty() && number.front() == '-') number.remove_prefix(1);
    std::size_t const exponent_at = number.find_first_of("eE");
    std::string_view const mantissa = number.substr(0, exponent_at);
    std::size_t const point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t const first_digit = mantissa.find_first_of("123456789");
    if (first_digit == std::string_view::npos) return true;
    std::int64_t magnitude = first_digit < point ? static_cast<std::int64_t>(point - first_digit) - 1
                                                 : -static_cast<std::int64_t>(first_digit - point);
    if (exponent_at != std::string_view::npos) {
        std::string_view exponent = number.substr(exponent_at + 1);
        bool const minus = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
        std::int64_t e = 0;
        auto const [ptr, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
        (void)ptr;
        if (ec != std::errc()) return minus;  // an exponent beyond int64 decides alone
        // e is not negative (its one sign was taken off above), so -e exists.
        // A hostile exponent near the int64 bound would overflow the sum; held
        // at the bound it still decides the comparison the right way.
        magnitude = saturating_add(magnitude, minus ? -e : e);
    }
    return magnitude < 0;
}

enum class ValueStatus { ok, missing, not_a_number, not_finite, too_large };

// Reads one real number at the cursor. The fast path hands the text straight
// to from_chars and only checks that the number fills the whole token.
ValueStatus read_value(Scanner& scanner, double& value, std::string_view& token) {
    scanner.skip_separators();
    if (scanner.at_end()) return ValueStatus::missing;
    char const* const start = scanner.cursor();
    char const* begin = start;
    // from_chars takes no '+'; skip one, but not in front of another sign.
    if (*begin == '+' && begin + 1 != scanner.end() && begin[1] != '-' && begin[1] != '+') ++begin;
    auto const [ptr, ec] = std::from_chars(begin, scanner.end(), value);
    if (ec == std::errc() && scanner.token_ends_at(ptr)) {
        scanner.move_to(ptr);
        if (!std::isfinite(value)) {
            token = std::string_view(start, static_cast<std::size_t>(ptr - start));
            return ValueStatus::not_finite;
        }
        return ValueStatus::ok;
    }
    token = scanner.take_token();
    if (ec == std::errc::result_out_of_range && scanner.token_ends_at(ptr)) {
        std::string_view const number(begin, static_cast<std::size_t>(ptr - begin));
        if (!is_too_small(number)) return ValueStatus::too_large;
        value = number.front() == '-' ? -0.0 : 0.0;
        return ValueStatus::ok;
    }
    return ValueStatus::not_a_number;
}

std::string pair_place(std::uint64_t pair, std::uint64_t pairs, std::uint64_t column, std::uint64_t row) {
    return "pair " + std::to_string(pair + 1) + " of " + std::to_string(pairs) + " (column " + std::to_string(column) +
           ", row " + std::to_string(row) + ")";
}

std::string value_problem(ValueStatus status, char const* component, std::string_view token) {
    std::string const subject = std::string("the ") + component + " component " + quoted(token);
    switch (status) {
    case ValueStatus::not_a_number: return subject + " is not a number";
    case ValueStatus::not_finite: return subject + " is not a finite number";
    case ValueStatus::too_large: return subject + " is too large for a double";
    default: return {};
    }
}

}  // namespace

VecReadResult parse_vec_text(std::string_view text, std::string const& name, std::function<bool()> const& interrupted) {
    // A byte order mark, as some editors write in front of UTF-8 text, is not part of the numbers.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());

    Scanner scanner(text);
    scanner.skip_separators();
    if (scanner.at_end()) return failure(name + ": the file is empty");

    CountResult const columns = read_count(scanner, "columns");
    if (!columns.error.empty()) return failure(name + ": " + columns.error);
    CountResult const rows = read_count(scanner, "rows");
    if (!rows.error.empty()) return failure(name + ": " + rows.error);

    std::uint64_t const nx = columns.value;
    std::uint64_t const ny = rows.value;
    std::string const counts = std::to_string(nx) + " columns by " + std::to_string(ny) + " rows";
    if (nx > max_pairs / ny)
        return failure(name + ": " + counts + " make more pairs than the " + std::to_string(max_pairs) +
                       " a field can hold");
    std::uint64_t const pairs = nx * ny;
    // Refuse absurd counts before allocating for them.
    std::uint64_t const room = scanner.remaining() / min_chars_per_pair;
    if (pairs > room)
        return failure(name + ": " + counts + " make " + std::to_string(pairs) + " pairs, but the " +
                       std::to_string(scanner.remaining()) + " bytes after the counts can hold at most " +
                       std::to_string(room));

    std::int32_t const x_samples = static_cast<std::int32_t>(nx);
    std::int32_t const y_samples = static_cast<std::int32_t>(ny);
    std::vector<Vector2> samples(static_cast<std::size_t>(pairs));
    std::uint64_t pair = 0;
    for (std::int32_t i = 0; i < x_samples; ++i) {
        for (std::int32_t j = 0; j < y_samples; ++j, ++pair) {
            if ((pair & question_mask) == question_mask && interrupted && interrupted()) return failure("interrupted");
            Vector2& sample = samples[static_cast<std::size_t>(j) * static_cast<std::size_t>(x_samples) +
                                      static_cast<std::size_t>(i)];
            std::string_view token;
            ValueStatus status = read_value(scanner, sample.x, token);
            char const* component = "x";
            if (status == ValueStatus::ok) {
                status = read_value(scanner, sample.y, token);
                component = "y";
            }
            if (status == ValueStatus::ok) continue;
            std::string const place =
                pair_place(pair, pairs, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j));
            if (status == ValueStatus::missing) {
                bool const whole_pair = component[0] == 'x';
                return failure(name + ": " + place + (whole_pair ? " is missing" : " lacks its y component") +
                               ": the file ends early");
            }
            return failure(name + ": " + place + ": " + value_problem(status, component, token));
        }
    }
    return {std::make_unique<RegularGridField>(std::move(samples), x_samples, y_samples), {}};
}

VecReadResult read_vec_file(std::string const& path) {
    BoundedRead const text = read_bounded(path);
    if (!text) return failure(text.error);
    return parse_vec_text(text.bytes, path == "-" ? "standard input" : path);
}

}  // namespace corvane
