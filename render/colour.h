#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::render {

// An sRGB colour with straight (not premultiplied) alpha; alpha 0 is "none".
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool is_none() const { return a == 0; }
    friend bool operator==(Colour, Colour) = default;
};

inline constexpr Colour black{0, 0, 0, 255};
inline constexpr Colour white{255, 255, 255, 255};
inline constexpr Colour no_colour{0, 0, 0, 0};
// The land's default: CSS lightgray.
inline constexpr Colour light_grey{211, 211, 211, 255};

// A CSS colour name ("red", "steelblue", case-insensitive), "#rrggbb", "#rgb"
// or "none"; nothing for any other text.
std::optional<Colour> parse_colour(std::string_view text);

// "#rrggbb", as SVG writes a colour.
std::string hex_text(Colour colour);

}  // namespace corvane::render
