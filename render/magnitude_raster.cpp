// The field's magnitude as an image, for the magnitude background of every
// backend: painted by the cairo backends, embedded as a PNG by the SVG one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/backends.h"
#include "render/cairo_support.h"

namespace corvane::render::detail {

namespace {

// Cairo hands over the encoded PNG in consecutive chunks; `closure` is the string that gathers
// them, so appending in call order rebuilds the stream.
cairo_status_t append_to_string(void* closure, unsigned char const* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Each side is rounded to whole pixels and held to at least 1: a side of 0.3 pixels rounds to 0
// and becomes 1, which keeps the divisions by columns and rows in magnitude_raster finite.
std::pair<int, int> raster_size(Figure const& figure) {
    DomainRectangle const& domain = figure.geometry().domain;
    double const pixels = figure.pixels_per_unit();
    return {std::max(1, static_cast<int>(std::lround((domain.max_corner.x - domain.min_corner.x) * pixels))),
            std::max(1, static_cast<int>(std::lround((domain.max_corner.y - domain.min_corner.y) * pixels)))};
}

Surface magnitude_raster(Figure const& figure, int columns, int rows) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns, rows));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int const stride = cairo_image_surface_get_stride(surface.get());
    DomainRectangle const& domain = figure.geometry().domain;
    double const dx = (domain.max_corner.x - domain.min_corner.x) / columns;
    double const dy = (domain.max_corner.y - domain.min_corner.y) / rows;
    Colormap const map = figure.style().colormap;
    for (int j = 0; j < rows; ++j) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(j) * stride);
        // Samples sit at pixel centres: with 4 rows over y from 0 to 2, dy is 0.5, row 0 samples y
        // = 1.75 and row 3 samples y = 0.25.
        double const y = domain.max_corner.y - (j + 0.5) * dy;  // row 0 is the top
        for (int i = 0; i < columns; ++i) {
            double const t = figure.colormap_position(figure.magnitude_at({domain.min_corner.x + (i + 0.5) * dx, y}));
            // A NaN position has no colour. The pixel becomes 0, which spread_into_mask takes as
            // free to fill.
            if (std::isnan(t)) {
                row[i] = 0;
                continue;
            }
            Colour const c = colormap_colour(map, t);
            // Full alpha makes the premultiplied channels equal the plain ones, and keeps even a
            // black entry of the map different from 0.
            row[i] = 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Changes the raster in place. Growth goes through side neighbours only, so `reach` counts steps
// along rows and columns: with a reach of 2, a pixel one across and one down from a coloured one
// is filled in the second step.
void spread_into_mask(cairo_surface_t* raster, int reach) {
    cairo_surface_flush(raster);
    unsigned char* const data = cairo_image_surface_get_data(raster);
    int const columns = cairo_image_surface_get_width(raster);
    int const rows = cairo_image_surface_get_height(raster);
    int const stride = cairo_image_surface_get_stride(raster);
    auto const pixel = [&](int i, int j) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(j) * stride)[i];
    };
    constexpr std::pair<int, int> neighbours[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    auto const coloured_neighbour = [&](int i, int j) -> std::uint32_t {
        for (auto const& [di, dj] : neighbours) {
            int const ni = i + di, nj = j + dj;
            // The bounds are tested before the pixel is read. Where several neighbours are
            // coloured, the first in the order left, right, above, below wins.
            if (ni >= 0 && nj >= 0 && ni < columns && nj < rows && pixel(ni, nj) != 0) return pixel(ni, nj);
        }
        return 0;
    };
    // Ring by ring outwards from the coloured pixels; each ring takes its
    // colours from the pixels coloured before it.
    std::vector<std::pair<int, int>> ring, next;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            if (pixel(i, j) == 0 && coloured_neighbour(i, j) != 0) ring.emplace_back(i, j);
    std::vector<std::uint32_t> colours;
    for (int step = 0; step < reach && !ring.empty(); ++step) {
        colours.clear();
        // All colours of the ring are read before one is written; otherwise a pixel could copy
        // from its own ring, and colours would run along it in scan order.
        for (auto const& [i, j] : ring) colours.push_back(coloured_neighbour(i, j));
        for (std::size_t k = 0; k < ring.size(); ++k) pixel(ring[k].first, ring[k].second) = colours[k];
        next.clear();
        for (auto const& [i, j] : ring)
            for (auto const& [di, dj] : neighbours) {
                int const ni = i + di, nj = j + dj;
                if (ni < 0 || nj < 0 || ni >= columns || nj >= rows || pixel(ni, nj) != 0) continue;
                // The marker is nonzero, so a pixel bordering two ring pixels is queued once.
                pixel(ni, nj) = 1;  // queued: transparent black, never a colour of the map
                next.emplace_back(ni, nj);
            }
        // Markers go back to 0 before the next step, where coloured_neighbour would take them for
        // colours, and none remain after the last.
        for (auto const& [i, j] : next) pixel(i, j) = 0;
        ring.swap(next);
    }
    cairo_surface_mark_dirty(raster);
}

std::string magnitude_background_png(Figure const& figure) {
    auto const [columns, rows] = raster_size(figure);
    Surface const raster = magnitude_raster(figure, columns, rows);
    std::string bytes;
    cairo_surface_write_to_png_stream(raster.get(), append_to_string, &bytes);
    return bytes;
}

}  // namespace corvane::render::detail
