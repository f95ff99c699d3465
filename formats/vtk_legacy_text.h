#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/sample_values.h"

// The text layer of the legacy VTK format: words separated by white space,
// keywords in any case, lines counted for messages, and the names of the
// format's element types.

namespace corvane::formats::detail {

inline bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The types the format names; "bit" arrays can be skipped but not read.
struct LegacyType {
    std::string_view name;
    ValueType type;
};
inline constexpr LegacyType legacy_types[] = {
    {"unsigned_char", ValueType::uint8}, {"char", ValueType::int8},
    {"signed_char", ValueType::int8},    {"unsigned_short", ValueType::uint16},
    {"short", ValueType::int16},         {"unsigned_int", ValueType::uint32},
    {"int", ValueType::int32},           {"unsigned_long", ValueType::uint64},
    {"long", ValueType::int64},          {"vtktypeuint64", ValueType::uint64},
    {"vtktypeint64", ValueType::int64},  {"vtkIdType", ValueType::int64},
    {"float", ValueType::float32},       {"double", ValueType::float64},
};
inline constexpr char accepted_types[] =
    "float, double, char, signed_char, unsigned_char, short, unsigned_short, int, unsigned_int, long, "
    "unsigned_long, vtktypeint64, vtktypeuint64 and vtkIdType (64-bit long and ids, as VTK writes them on Linux)";

inline std::optional<ValueType> legacy_type(std::string_view word) {
    for (LegacyType const& t : legacy_types)
        if (same_word(word, t.name)) return t.type;
    return std::nullopt;
}

// White space as the C locale has it, without a call per character: the
// ASCII arrays are millions of words.
constexpr bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cursor over the file's bytes. Binary data sits between the words, so
// the reader moves the position past it itself.
class LegacyText {
public:
    explicit LegacyText(std::string_view text) : text_(text) {}

    std::string_view line() {
        std::size_t const end = std::min(text_.find('\n', pos_), text_.size());
        token_start_ = pos_;
        std::string_view l = text_.substr(pos_, end - pos_);
        pos_ = std::min(end + 1, text_.size());
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        return l;
    }
    std::string_view token() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
        token_start_ = pos_;
        std::size_t const start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::optional<std::uint64_t> count() {
        std::string_view const t = token();
        std::uint64_t value = 0;
        auto const [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (error != std::errc{} || end != t.data() + t.size()) return std::nullopt;
        return value;
    }
    std::optional<double> number() { return parse_number(token()); }

    // The line of the last word or line read, from 1.
    std::size_t line_number() const {
        auto const end = text_.begin() + static_cast<std::ptrdiff_t>(std::min(token_start_, text_.size()));
        return 1 + static_cast<std::size_t>(std::count(text_.begin(), end, '\n'));
    }
    std::string_view text() const { return text_; }
    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    std::size_t mark() const { return token_start_; }
    void report_at(std::size_t mark) { token_start_ = mark; }

    // Steps over the newline that ends a line before binary data.
    void skip_newline() {
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t token_start_ = 0;
};

}  // namespace corvane::formats::detail
