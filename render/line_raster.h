#pragma once

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "render/colour.h"

namespace corvane::render::detail {

// Antialiased lines with round joins and ends, drawn straight into the pixels
// of a cairo image surface (RGB24 or premultiplied ARGB32). A stroke of a
// dense placement is millions of short segments a pixel or two wide, which
// cairo's general scan converter takes several seconds over; here each pixel
// near a segment takes its coverage from its distance to the segment, the
// coverage of a box one pixel wide across a band of the line's width.
//
// The segments of one colour gather their coverage first, each pixel keeping
// the largest (so that where segments of one colour meet or cross, their
// edges merge, as in one cairo path), and `paint` then lays the colour over
// the picture with it. A segment may widen linearly from one end to the
// other, for tapered lines. Arrowheads are gathered the same way.
class LineRaster {
public:
    LineRaster(unsigned char* pixels, int width, int height, int stride);

    // Device pixels, y down; `radius_a`, `radius_b`: half the width at each end.
    void add_segment(Point2 a, Point2 b, double radius_a, double radius_b);
    // A filled triangle (an arrowhead), its coverage from 4 x 4 samples a pixel.
    void add_triangle(Point2 a, Point2 b, Point2 c);
    // The coverage gathered since the last paint, in `colour`, over the
    // picture; the coverage is then cleared.
    void paint(Colour colour);

private:
    void touch(int y, int x0, int x1);

    unsigned char* pixels_;
    int width_, height_, stride_;
    std::vector<std::uint8_t> coverage_;  // 0 .. 255, a byte per pixel
    // The columns and rows that hold coverage, for paint to visit only them.
    std::vector<int> row_first_, row_last_;
    int first_row_ = 1 << 30, last_row_ = -1;
};

}  // namespace corvane::render::detail
