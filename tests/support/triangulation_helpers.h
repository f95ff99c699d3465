#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/point.h"
#include "triangulation/delaunay_triangulation.h"

namespace corvane::testing {

// Passes when validate_triangulation finds nothing, else fails with its report.
::testing::AssertionResult is_valid(DelaunayTriangulation const& t);

// A finite triangle by its corners x0, y0, x1, y1, x2, y2 in counter-
// clockwise order, starting at the smallest corner (x, then y), so that equal
// triangles compare equal.
using Triangle = std::array<double, 6>;

// The finite faces as sorted triangles: two triangulations of the same points
// with the same faces give equal lists, whatever their record order.
std::vector<Triangle> triangles_of(DelaunayTriangulation const& t);
Triangle triangle(Point2 a, Point2 b, Point2 c);

// A segment by its end points x0, y0, x1, y1, the smaller end first.
using Segment = std::array<double, 4>;
Segment segment(Point2 a, Point2 b);

// The finite edges as sorted segments.
std::vector<Segment> edges_of(DelaunayTriangulation const& t);

// Inserts the points in order, each hinted with the face of the previous one.
std::vector<VertexHandle> insert_all(DelaunayTriangulation& t, std::initializer_list<Point2> points);

// The vertex with exactly this point, or null.
VertexHandle vertex_at(DelaunayTriangulation const& t, Point2 p);

// The number of faces around v (0 below dimension 2).
int degree(DelaunayTriangulation const& t, VertexHandle v);

}  // namespace corvane::testing
