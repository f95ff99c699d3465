#include "app/visible_region.h"

#include <algorithm>

using corvane::DomainRectangle;
using corvane::Point2;

namespace {

// The part t0 .. t1 of the segment a → b inside the rectangle (Liang and
// Barsky's parameters); false where it misses or only touches the rectangle.
bool ClipSegment(Point2 a, Point2 b, DomainRectangle const& r, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const p[] = {-dx, dx, -dy, dy};
    double const q[] = {a.x - r.min_corner.x, r.max_corner.x - a.x, a.y - r.min_corner.y, r.max_corner.y - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        double const t = q[k] / p[k];
        if (p[k] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // A segment that only touches the rectangle leaves no piece in it.
    return t0 < t1 || (dx == 0.0 && dy == 0.0);
}

Point2 At(Point2 a, Point2 b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

}  // namespace

std::vector<std::vector<Point2>> ClipToRectangle(std::span<std::vector<Point2> const> lines,
                                                 DomainRectangle const& rectangle) {
    std::vector<std::vector<Point2>> pieces;
    std::vector<Point2> piece;
    auto close = [&] {
        if (piece.size() >= 2) pieces.push_back(std::move(piece));
        piece.clear();
    };
    for (std::vector<Point2> const& line : lines) {
        for (std::size_t k = 1; k < line.size(); ++k) {
            Point2 const a = line[k - 1], b = line[k];
            double t0 = 0.0, t1 = 1.0;
            if (!ClipSegment(a, b, rectangle, t0, t1)) {
                close();
                continue;
            }
            if (piece.empty()) piece.push_back(t0 > 0.0 ? At(a, b, t0) : a);
            piece.push_back(t1 < 1.0 ? At(a, b, t1) : b);
            if (t1 < 1.0) close();
        }
        close();
    }
    return pieces;
}
