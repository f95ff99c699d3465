/*
 * Looks up colours in fixed tables: a fraction becomes an index from 0 to 255, and that row's
 * three floats become an opaque byte colour.
 */
#include "render/colormap.h"

#include <cmath>

namespace corvane::render {

namespace {

#include "render/colormap_tables.inc"

// A name's position is cast to and from Colormap, so this order must match the enumerators'
// values.
constexpr std::string_view names[] = {"viridis", "magma", "inferno", "plasma", "cividis", "gray"};

float const (*table_of(Colormap map))[3] {
    switch (map) {
    case Colormap::viridis: return viridis_table;
    case Colormap::magma: return magma_table;
    case Colormap::inferno: return inferno_table;
    case Colormap::plasma: return plasma_table;
    case Colormap::cividis: return cividis_table;
    case Colormap::gray: return gray_table;
    }
    return viridis_table;
}

// Expects 0 to 1 and rounds to nearest: 0.5 gives 127.5, hence 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(static_cast<double>(v) * 255.0)); }

}  // namespace

std::optional<Colormap> colormap_named(std::string_view name) {
    for (std::size_t k = 0; k < std::size(names); ++k)
        if (names[k] == name) return static_cast<Colormap>(k);
    return std::nullopt;
}

std::string_view colormap_name(Colormap map) { return names[static_cast<std::size_t>(map)]; }

std::string_view colormap_names() { return "viridis|magma|inferno|plasma|cividis|gray"; }

int colormap_index(double t) {
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0.0)) return 0;
    // Without this, 1.0 would give 256, one past the last index.
    if (t >= 1.0) return 255;
    return static_cast<int>(t * 256.0);
}

Colour colormap_entry(Colormap map, int index) {
    // The index is not checked here; callers must keep it within the table.
    float const* rgb = table_of(map)[index];
    return {to_byte(rgb[0]), to_byte(rgb[1]), to_byte(rgb[2]), 255};
}

Colour colormap_colour(Colormap map, double t) { return colormap_entry(map, colormap_index(t)); }

}  // namespace corvane::render
