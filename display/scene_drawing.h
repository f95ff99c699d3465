#pragma once

#include <functional>
#include <span>
#include <vector>

#include "app/arrow.h"
#include "geometry/point.h"
#include "placement/streamline_placement.h"

namespace corvane {
class DelaunayTriangulation;
}

// The layers of the scene, drawn with OpenGL 1.1 immediate mode and GLU into
// the current context. Drawing space is the unit square: a domain point
// (x, y) is drawn at (x / domainWidth, y / domainHeight). The caller sets the
// colour, line width and projection; each function changes them only where
// its comment says so, and matches every matrix push with a pop on
// whichever matrix is current.

// Each arrow in light grey: its shaft, and a triangular head at its head
// point sized from arrowSize (0.69 of it long, 0.52 wide). Leaves the colour
// black for the next layer and the line width as it found it.
void DrawArrowsGL(std::vector<Arrow> const& arrows, double arrowSize);

// Every finite edge once, as one list of lines.
void DrawTriangulationGL(corvane::DelaunayTriangulation const& t, double domainWidth, double domainHeight);

// Sets the colour for the vertices of a streamline point (in domain units)
// that follow.
using PointColour = std::function<void(corvane::Point2)>;

// Plain: a line strip per streamline. Tapered: a filled band per streamline
// whose width, in domain units, grows from minWidth at the ends to maxWidth
// over the first and last `ratio` of its points (see ScreenTaperedWidth). With a
// point colour, each point's vertices get their own colour; without one, the
// current colour draws everything.
void DrawStreamlinesGL(std::span<corvane::StreamlineRange const> ranges, bool tapering, double ratio, double minWidth,
                       double maxWidth, double domainWidth, double domainHeight, PointColour const& colour = {});

// A disk of radius pointSize (unit-square units) at each centre.
void DrawQueueElementsGL(std::vector<corvane::Point2> const& centres, double pointSize, double domainWidth,
                         double domainHeight);

// A disk at the centre and the circle of the given radius (domain units)
// around it.
void DrawBiggestCavityGL(corvane::Point2 centre, double radius, double pointSize, double domainWidth,
                         double domainHeight);

// The band width of iteration i along a tapered streamline of n points, as
// the view draws it: t = i / n; maxWidth scaled down linearly within `ratio`
// of either end, never below minWidth. (Saved files taper by their own rule,
// TaperedWidth in export/tapered_width.h.)
double ScreenTaperedWidth(int i, int n, double ratio, double minWidth, double maxWidth);
