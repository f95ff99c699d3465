#pragma once

#include <cairo.h>

#include <memory>
#include <utility>

#include "render/figure.h"

// What the cairo backends and the magnitude raster share.
namespace corvane::render::detail {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// The size in pixels of the magnitude background: the domain at the PNG's
// resolution.
std::pair<int, int> raster_size(Figure const& figure);

// The field's magnitude over the domain, one pixel per `columns` x `rows`
// cell, sampled at the pixels' centres; masked cells stay transparent.
Surface magnitude_raster(Figure const& figure, int columns, int rows);

// Gives the transparent pixels up to `reach` pixels from coloured ones the
// colour of a neighbour, so that a line ending at the land's edge, painted
// with the raster, keeps the colour of the water beside it over its round end.
void spread_into_mask(cairo_surface_t* raster, int reach);

// The figure's axes, on a context whose user space is the picture's
// coordinates at `scale` device units per picture unit.
void paint_axes(cairo_t* cr, Figure const& figure, double scale);
// One of the figure's texts, in black DejaVu Sans, on such a context.
void paint_text(cairo_t* cr, Figure::Text const& text, double scale);

}  // namespace corvane::render::detail
