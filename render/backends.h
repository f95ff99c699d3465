#pragma once

#include <iosfwd>
#include <string>

#include "render/figure.h"

// The backends behind write_figure, for figure.cpp and each other only.
namespace corvane::render::detail {

bool write_svg_figure(std::ostream& stream, Figure const& figure);
// PNG, PDF or EPS, every layer drawn by cairo.
bool write_cairo_figure(std::ostream& stream, FigureFormat format, Figure const& figure);
// A PDF of cairo's with only what lies over the lines (colour bar, axes and
// their texts, with the fonts they use), and the PDF of the whole figure,
// whose lines, arrows and pictures are written without cairo, on top of it.
bool write_cairo_overlay_pdf(std::ostream& stream, Figure const& figure);
bool write_pdf_figure(std::ostream& stream, Figure const& figure);

// How far (points) a point left out of a PDF's or EPS's line may lie from the
// line drawn: 7 micrometres, below the dot of any printer, while a dense
// placement's points along a gentle curve are mostly left out, and the
// file's size and the writing's time go with the points written.
constexpr double vector_tolerance = 0.02;
// The magnitude background as a PNG at the resolution the PNG backend would
// paint it, for the SVG backend to embed.
std::string magnitude_background_png(Figure const& figure);

}  // namespace corvane::render::detail
