#pragma once

#include <span>
#include <vector>

#include "field/regular_grid_field.h"
#include "geometry/point.h"

namespace corvane::render {

// How arrowheads are spread along the streamlines and how big they are, all
// in the picture's coordinates.
struct ArrowRule {
    double spacing = 48.0;     // arc length between neighbouring arrows
    double length = 4.8;       // from the base to the tip
    double half_width = 1.92;  // from the axis to each corner of the base
    DomainRectangle bounds;    // no corner of an arrow lies outside
};

// Sizes an arrowhead from the separating distance d and the width w of the
// widest line (in the picture's coordinates): 0.4 d long, but at least 2.5 w,
// and 0.4 of its length to each side, but at least w, so that it stands out
// of a thick or tapered line by half its width on each side. `spacing` 0
// means the default, 4 d: see arrows.cpp. `within_spacing` bounds the
// arrowhead by the spacing whatever the line's width: at most d long and
// 0.4 d to each side, so that it never reaches a neighbouring line.
ArrowRule arrow_rule(double separating_distance, double line_width, DomainRectangle bounds, double spacing = 0.0,
                     bool within_spacing = false);

// A figure's default spacing: four separating distances, but never less than
// `shortest_default_arrow_spacing` figure units (`unit`: picture units per
// figure unit), so that a dense placement carries arrows a reader can tell
// apart on the page rather than one every few points of each line.
double default_arrow_spacing(double separating_distance, double unit);

// 12 figure units: the default separating distance, 12 points on a PDF page
// (4 mm), about 36 pixels on a 1600-pixel PNG. Only spacings below three
// figure units are raised to it.
inline constexpr double shortest_default_arrow_spacing = 12.0;

// A filled triangle pointing along the flow.
struct Arrow {
    Point2 tip, left, right;
    Point2 centre;  // on the streamline, halfway between the base and the tip
};

// The arrowheads of every streamline, in placement order. A streamline runs
// from the end reached along the field to the end reached against it, so the
// flow goes from its last point towards its first. A streamline of arc
// length L carries round(L / spacing) arrows, at least one when L is at
// least two arrow lengths, centred in equal parts of its length; an arrow
// that would poke out of the bounds slides along its part to the nearest
// place where it fits, or is left out when there is none.
std::vector<Arrow> place_arrows(std::span<std::vector<Point2> const> streamlines, ArrowRule const& rule);

}  // namespace corvane::render
