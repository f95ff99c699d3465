#pragma once

#include "render/figure.h"

// The axes' layout, for make_figure, and their font, for the backends.
namespace corvane::render::detail {

inline constexpr char font_family[] = "DejaVu Sans";

// The tick labels' size in figure units, which the colour bar's labels take
// when the axes are shown.
double axes_text_size();

// The axes round `domain` at `unit` picture units per figure unit, and how
// far their ticks and texts reach past each side of the domain (picture
// units, at least the frame's half width).
struct AxesLayout {
    Figure::Axes axes;
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
};
AxesLayout lay_out_axes(DomainRectangle const& domain, AxesStyle const& style, double unit);

}  // namespace corvane::render::detail
