/*
 * Turns colour text into 8-bit channels and back. Text starting with # goes to the hex reader and
 * other text is lower-cased and looked up in a name table; both routes pack the colour as 0xrrggbb
 * and unpack it with full alpha, so only "none" gives alpha 0. Writing drops alpha.
 */
#include "render/colour.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace corvane::render {

namespace {

struct NamedColour {
    std::string_view name;
    std::uint32_t rgb;
};

// Must stay in lower case and sorted by name, because parse_colour bisects it with a lower-cased
// key.
constexpr NamedColour named_colours[] = {
#include "render/css_colour_names.inc"
};

Colour from_rgb(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A short digit is doubled by multiplying by 17 (0x11): "a" is 10, and 10 * 17 = 170 = 0xaa.
std::optional<Colour> parse_hex(std::string_view digits) {
    if (digits.size() != 6 && digits.size() != 3) return std::nullopt;
    std::uint32_t rgb = 0;
    for (char const c : digits) {
        int const d = hex_digit(c);
        if (d < 0) return std::nullopt;
        // "#abc" is "#aabbcc".
        rgb = digits.size() == 3 ? (rgb << 8) | static_cast<std::uint32_t>(d * 17)
                                 : (rgb << 4) | static_cast<std::uint32_t>(d);
    }
    return from_rgb(rgb);
}

}  // namespace

std::optional<Colour> parse_colour(std::string_view text) {
    if (text.starts_with('#')) return parse_hex(text.substr(1));
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "none") return no_colour;
    auto const found = std::lower_bound(std::begin(named_colours), std::end(named_colours), lower,
                                        [](NamedColour const& n, std::string const& key) { return n.name < key; });
    // lower_bound stops at the first name not below the key, which can be a different name, so
    // equality is tested too.
    if (found == std::end(named_colours) || found->name != lower) return std::nullopt;
    return from_rgb(found->rgb);
}

std::string hex_text(Colour colour) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t const v : {colour.r, colour.g, colour.b}) {
        text += digits[v >> 4];
        text += digits[v & 15];
    }
    return text;
}

}  // namespace corvane::render
