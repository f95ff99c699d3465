#pragma once

#include <optional>
#include <string_view>

#include "render/colour.h"

namespace corvane::render {

// The perceptually uniform maps with matplotlib's published 256-entry
// tables, and its linear grey ramp.
enum class Colormap { viridis, magma, inferno, plasma, cividis, gray };

std::optional<Colormap> colormap_named(std::string_view name);
std::string_view colormap_name(Colormap map);
// "viridis|magma|inferno|plasma|cividis|gray", for messages.
std::string_view colormap_names();

// The colour for t in 0 .. 1 (clamped; NaN gives the lowest entry): the table
// entry t falls in when the unit interval is cut into 256 equal bins, as
// matplotlib looks its tables up.
Colour colormap_colour(Colormap map, double t);

// The entry index colormap_colour uses, 0 .. 255: lines change colour only
// where this changes.
int colormap_index(double t);

Colour colormap_entry(Colormap map, int index);

}  // namespace corvane::render
