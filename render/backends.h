#pragma once

#include <iosfwd>
#include <string>

#include "render/figure.h"

// The backends behind write_figure, for figure.cpp and each other only.
namespace corvane::render::detail {

bool write_svg_figure(std::ostream& stream, Figure const& figure);
// PNG, PDF or EPS.
bool write_cairo_figure(std::ostream& stream, FigureFormat format, Figure const& figure);
// The magnitude background as a PNG at the resolution the PNG backend would
// paint it, for the SVG backend to embed.
std::string magnitude_background_png(Figure const& figure);

}  // namespace corvane::render::detail
