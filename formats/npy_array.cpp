// The .npy layout: the magic "\x93NUMPY", the version (1.0, 2.0 or 3.0),
// the header's length (2 bytes in 1.0, 4 after), and the header: a Python
// dict literal such as {'descr': '<f8', 'fortran_order': False, 'shape': (3, 4, 2), }
// padded with blanks; the data follow it directly.

#include "formats/npy_array.h"

#include <charconv>
#include <limits>
#include <optional>

namespace corvane::formats {

namespace {

// Turns the bytes of a NumPy array into a description of its element type, shape and memory order,
// plus the stretch of bytes that holds its values. parse_npy_array goes through parse_npy_header,
// which checks the fixed prefix, hands the dict text to HeaderParser, has read_dtype judge the
// descr, and then computes the element count and data offset that the size check relies on.
// Failures travel as message text, where an empty string means success. npy_preamble_length stands
// apart: it works from a first piece of the input and tells how many bytes the header needs.
constexpr std::string_view magic = "\x93NUMPY";

// The caller must have checked that `size` bytes exist from `at` on, and `size` may be at most 4
// to fit the result. The bytes 0x76 0x00 give 0x76 + (0x00 << 8) = 118.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < size; ++k)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return value;
}

// A header text shown in a message: printable, and short.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 60)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > 60) out += "...";
    return out;
}

// The values of the header dict this reader needs. A value of another kind
// (a list, for a structured dtype) is kept as its text.
struct HeaderValue {
    // The kind decides which field counts: text for string and other, flag for boolean, numbers
    // for tuple. A value still at none after parsing means its key was absent.
    enum class Kind { none, string, boolean, tuple, other } kind = Kind::none;
    std::string text;
    bool flag = false;
    std::vector<std::uint64_t> numbers;
};

// A recursive-descent parser with one cursor, at_, which moves only forward and stays at or below
// text_.size(). The helpers return false on a mismatch, and parse turns that into a message giving
// the cursor's position.
class HeaderParser {
public:
    explicit HeaderParser(std::string_view text) : text_(text) {}

    // Parses the dict; on success descr, fortran_order and shape are set.
    std::string parse(HeaderValue& descr, HeaderValue& fortran, HeaderValue& shape) {
        skip_blanks();
        if (!take('{')) return problem("does not start with '{'");
        for (;;) {
            skip_blanks();
            // Tested at the top of the loop so that both an empty dict and a comma before the
            // closing brace, as in "(3, 4, 2), }", end normally. Text after the brace is not
            // looked at.
            if (take('}')) break;
            std::string key;
            if (!string_literal(key)) return problem("has a key that is not a quoted string");
            skip_blanks();
            if (!take(':')) return problem("lacks the ':' after '" + key + "'");
            skip_blanks();
            HeaderValue value;
            // The local variable hides the method of the same name, hence the this->.
            if (!this->value(value)) return problem("has a value for '" + key + "' that cannot be read");
            // Unknown keys are parsed and dropped, and a repeated key overwrites the earlier
            // value. A missing key is no error here; its output keeps Kind::none, which
            // parse_npy_header checks.
            if (key == "descr") descr = std::move(value);
            if (key == "fortran_order") fortran = std::move(value);
            if (key == "shape") shape = std::move(value);
            skip_blanks();
            if (take(',')) continue;
            skip_blanks();
            if (take('}')) break;
            return problem("lacks a ',' or '}' after the value of '" + key + "'");
        }
        return {};
    }

private:
    std::string problem(std::string const& what) const {
        return "the header " + what + " (at byte " + std::to_string(at_) + " of '" + shown(text_) + "')";
    }
    void skip_blanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool string_literal(std::string& out) {
        if (at_ >= text_.size() || (text_[at_] != '\'' && text_[at_] != '"')) return false;
        char const quote = text_[at_++];
        // The literal ends at the next quote of the same sort; a backslash is an ordinary
        // character and escapes nothing.
        std::size_t const end = text_.find(quote, at_);
        if (end == std::string_view::npos) return false;
        out = std::string(text_.substr(at_, end - at_));
        at_ = end + 1;
        return true;
    }
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    // Reads the rest of a tuple whose '(' is already taken. "()" leaves numbers empty, which is
    // the shape of a scalar, and "(5,)" ends at the top of the loop after its comma.
    bool tuple(std::vector<std::uint64_t>& numbers) {
        for (;;) {
            skip_blanks();
            if (take(')')) return true;
            std::uint64_t n = 0;
            char const* const begin = text_.data() + at_;
            auto const [ptr, ec] = std::from_chars(begin, text_.data() + text_.size(), n);
            // Since the target is unsigned, from_chars refuses a minus sign, and it reports a
            // number beyond 64 bits as an error, so both make the tuple unreadable.
            if (ec != std::errc() || ptr == begin) return false;
            at_ += static_cast<std::size_t>(ptr - begin);
            // Python 2 wrote 3L for a long.
            take('L');
            numbers.push_back(n);
            skip_blanks();
            if (take(',')) continue;
            skip_blanks();
            return take(')');
        }
    }
    // Skips a bracketed value (a structured dtype's list), keeping its text.
    bool bracketed(std::string& out) {
        std::size_t const start = at_;
        // One depth serves both sorts of bracket, without checking that they match in sort. For
        // [('x', '<f4')] it goes 1, 2, 1, 0 and stops just after the last ']'.
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            char const c = text_[at_];
            if (c == '[' || c == '(') ++depth;
            if (c == ']' || c == ')') --depth;
            if (depth == 0) {
                ++at_;
                out = std::string(text_.substr(start, at_ - start));
                return true;
            }
        }
        return false;
    }
    bool value(HeaderValue& v) {
        if (string_literal(v.text)) {
            v.kind = HeaderValue::Kind::string;
            return true;
        }
        if (word("True") || word("False")) {
            v.kind = HeaderValue::Kind::boolean;
            // The cursor is already past the word: four characters back lies the 'T' of "True",
            // but the 'a' of "False".
            v.flag = text_[at_ - 4] == 'T';
            return true;
        }
        if (take('(')) {
            v.kind = HeaderValue::Kind::tuple;
            return tuple(v.numbers);
        }
        if (at_ < text_.size() && text_[at_] == '[') {
            v.kind = HeaderValue::Kind::other;
            return bracketed(v.text);
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads a descr such as '<f8'; "" when accepted, else why not.
std::string read_dtype(std::string const& descr, NpyDtype& dtype) {
    dtype.descr = descr;
    std::string_view d = descr;
    // A descr without an order mark is treated like '=', the byte order of the host.
    char order = '=';
    if (!d.empty() && (d[0] == '<' || d[0] == '>' || d[0] == '|' || d[0] == '=')) {
        order = d[0];
        d.remove_prefix(1);
    }
    if (d.empty()) return "the dtype '" + descr + "' cannot be read";
    char const kind = d[0];
    unsigned size = 0;
    auto const [ptr, ec] = std::from_chars(d.data() + 1, d.data() + d.size(), size);
    // The digits must reach the end of the text, so a kind with no size, or with anything after
    // the size, does not count as sized.
    bool const sized = ec == std::errc() && ptr == d.data() + d.size();
    std::string const supported = "float32, float64, integers and booleans";
    // Complex and object types are tested before the size, so that a bare 'O', which has no
    // digits, still gets its own message.
    if (kind == 'c') return "the dtype '" + descr + "' is complex; only " + supported + " can be read";
    if (kind == 'O') return "the dtype '" + descr + "' holds Python objects; only " + supported + " can be read";
    if (!sized) return "the dtype '" + descr + "' is not supported; only " + supported + " can be read";
    bool const known = (kind == 'f' && (size == 4 || size == 8)) ||
                       ((kind == 'i' || kind == 'u') && (size == 1 || size == 2 || size == 4 || size == 8)) ||
                       (kind == 'b' && size == 1);
    if (!known) return "the dtype '" + descr + "' is not supported; only " + supported + " can be read";
    dtype.kind = kind;
    dtype.size = size;
    // '>i2' gives true and '<f8' false; '|' also gives false, which makes no difference to
    // one-byte elements.
    dtype.big_endian = order == '>' || (order == '=' && std::endian::native == std::endian::big);
    return {};
}

}  // namespace

// Returns 0 while the bytes are too few to know the length. Otherwise the result may exceed
// bytes.size(), and the caller then has to supply that many before parsing: version 1.0 with a
// header length of 118 gives 8 + 2 + 118 = 128.
std::size_t npy_preamble_length(std::string_view bytes) {
    if (bytes.size() < 8) return 0;
    // Not an .npy at all: enough is there for parse_npy_header to say so.
    if (!bytes.starts_with(magic) || bytes[6] < 1 || bytes[6] > 3) return bytes.size();
    std::size_t const length_size = bytes[6] == 1 ? 2 : 4;
    if (bytes.size() < 8 + length_size) return 0;
    return 8 + length_size + little_endian(bytes, 8, length_size);
}

std::string shape_text(std::vector<std::uint64_t> const& shape) {
    std::string text = "(";
    for (std::size_t k = 0; k < shape.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(shape[k]);
    }
    // A single dimension is written as Python does, (5,), and an empty shape comes out as ().
    if (shape.size() == 1) text += ",";
    return text + ")";
}

NpyParse parse_npy_header(std::string_view bytes) {
    NpyParse result;
    if (!bytes.starts_with(magic)) {
        result.error = "it does not start with the NumPy array magic \\x93NUMPY";
        return result;
    }
    if (bytes.size() < magic.size() + 2) {
        result.error = "it ends inside the NumPy array's version";
        return result;
    }
    unsigned const major = static_cast<unsigned char>(bytes[6]);
    unsigned const minor = static_cast<unsigned char>(bytes[7]);
    if ((major != 1 && major != 2 && major != 3) || minor != 0) {
        result.error = "its NumPy format version " + std::to_string(major) + "." + std::to_string(minor) +
                       " is not one of 1.0, 2.0 and 3.0";
        return result;
    }
    std::size_t const length_size = major == 1 ? 2 : 4;
    std::size_t const header_at = 8 + length_size;
    if (bytes.size() < header_at) {
        result.error = "it ends inside the length of the NumPy header";
        return result;
    }
    std::uint64_t const header_length = little_endian(bytes, 8, length_size);
    // The subtraction cannot wrap, because the check above ensured that bytes reaches header_at.
    // Passing this test also keeps data_offset within bytes.
    if (header_length > bytes.size() - header_at) {
        result.error = "its NumPy header of " + std::to_string(header_length) + " bytes runs past the end (" +
                       std::to_string(bytes.size() - header_at) + " bytes follow its length)";
        return result;
    }
    std::string_view const header = bytes.substr(header_at, static_cast<std::size_t>(header_length));
    HeaderValue descr, fortran, shape;
    if (std::string const error = HeaderParser(header).parse(descr, fortran, shape); !error.empty()) {
        result.error = error;
        return result;
    }
    NpyArray& array = result.array;
    // Tested ahead of the general check below, which would otherwise report a structured dtype as
    // a missing 'descr'.
    if (descr.kind == HeaderValue::Kind::other) {
        result.error = "the dtype " + shown(descr.text) + " has named fields; only plain float arrays can be read";
        return result;
    }
    if (descr.kind != HeaderValue::Kind::string || fortran.kind != HeaderValue::Kind::boolean ||
        shape.kind != HeaderValue::Kind::tuple) {
        result.error = "the header '" + shown(header) + "' lacks one of 'descr', 'fortran_order' and 'shape'";
        return result;
    }
    // Must come before the element count: the overflow test divides by dtype.size, which is 1, 2,
    // 4 or 8 once read_dtype has accepted the descr.
    if (std::string const error = read_dtype(descr.text, array.dtype); !error.empty()) {
        result.error = error;
        return result;
    }
    array.fortran_order = fortran.flag;
    array.shape = std::move(shape.numbers);
    std::uint64_t count = 1;
    for (std::uint64_t n : array.shape) {
        // Keeps count * n * size within 64 bits by dividing instead of multiplying; n != 0 avoids
        // a division by zero. For '<f8' and the shape (2^31, 2^31), the second step compares 2^31
        // with (2^61 - 1) / 2^31 = 2^30 - 1 and refuses.
        if (n != 0 && count > std::numeric_limits<std::uint64_t>::max() / array.dtype.size / n) {
            result.error = "the shape " + shape_text(array.shape) + " holds more elements than any file";
            return result;
        }
        count *= n;
    }
    // An empty shape leaves the count at 1, and a zero dimension makes it 0.
    array.element_count = count;
    result.data_offset = header_at + static_cast<std::size_t>(header_length);
    return result;
}

NpyParse parse_npy_array(std::string_view bytes) {
    NpyParse result = parse_npy_header(bytes);
    if (!result.error.empty()) return result;
    NpyArray& array = result.array;
    // Cannot overflow, thanks to the test in parse_npy_header. The shape (3, 4, 2) with '<f8'
    // needs 24 * 8 = 192 bytes.
    std::uint64_t const data_size = array.element_count * array.dtype.size;
    std::uint64_t const available = bytes.size() - result.data_offset;
    if (data_size > available) {
        result.error = "it is truncated: the array of shape " + shape_text(array.shape) + " and dtype '" +
                       array.dtype.descr + "' needs " + std::to_string(data_size) + " bytes of data, but only " +
                       std::to_string(available) + " follow the header";
        return result;
    }
    // Cut to exactly the array's size, so bytes after the last element are accepted but left out.
    array.data = bytes.substr(result.data_offset, static_cast<std::size_t>(data_size));
    return result;
}

}  // namespace corvane::formats
