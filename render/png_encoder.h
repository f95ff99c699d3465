#pragma once

#include <cairo.h>

#include <ostream>

namespace corvane::render::detail {

// Writes a cairo image surface (RGB24, or ARGB32 with its alpha) as a PNG.
// Cairo's own writer lets libpng try every row filter and compresses at
// zlib's default level, which on a 4000-pixel picture took longer than the
// drawing itself; one filter and a faster level take a fraction of that for
// files about a fifth larger (see bench/figures.cpp).
bool write_png(cairo_surface_t* surface, std::ostream& stream);

}  // namespace corvane::render::detail
