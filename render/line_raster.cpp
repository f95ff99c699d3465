#include "render/line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::render::detail {

namespace {

// A pixel index from a coordinate of any size, within lo .. hi.
int pixel_index(double v, int lo, int hi) {
    return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

LineRaster::LineRaster(unsigned char* pixels, int width, int height, int stride)
    : pixels_(pixels),
      width_(width),
      height_(height),
      stride_(stride),
      coverage_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
      row_first_(static_cast<std::size_t>(height), width),
      row_last_(static_cast<std::size_t>(height), -1) {}

void LineRaster::add_segment(Point2 a, Point2 b, double radius_a, double radius_b) {
    double const reach = std::max(radius_a, radius_b) + 1.0;
    if (!(reach > 1.0) || !std::isfinite(a.x + a.y + b.x + b.y + reach)) return;
    int const y0 = pixel_index(std::floor(std::min(a.y, b.y) - reach), 0, height_);
    int const y1 = pixel_index(std::ceil(std::max(a.y, b.y) + reach), -1, height_ - 1);
    if (y0 > y1) return;
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const length2 = dx * dx + dy * dy;
    double const widening = radius_b - radius_a;
    // Most pixels of the window lie beyond the line's reach: their distance
    // from the segment's line, a bound below their distance from the
    // segment, rules them out without the division and the square root
    // (the margin is many times what rounding can take off that bound).
    double const inverse_length = length2 > 0.0 ? 1.0 / std::sqrt(length2) : 0.0;
    double const beyond = std::max(radius_a, radius_b) + 0.5 + 1e-6;
    for (int y = y0; y <= y1; ++y) {
        double const py = y + 0.5;
        // The centre line's reach in this row, from the band of rows that can
        // see it, widened by the reach across.
        double t_low = 0.0, t_high = 1.0;
        if (std::abs(dy) > 1e-12) {
            double const t_a = (py - reach - a.y) / dy, t_b = (py + reach - a.y) / dy;
            t_low = std::max(0.0, std::min(t_a, t_b));
            t_high = std::min(1.0, std::max(t_a, t_b));
            if (t_low > t_high) continue;
        }
        double const xa = a.x + t_low * dx, xb = a.x + t_high * dx;
        int const x0 = pixel_index(std::floor(std::min(xa, xb) - reach), 0, width_);
        int const x1 = pixel_index(std::ceil(std::max(xa, xb) + reach), -1, width_ - 1);
        if (x0 > x1) continue;
        std::uint8_t* row = coverage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        bool touched = false;
        double const across_row = (py - a.y) * dx;
        // The pixels within that distance of the line in this row, and a
        // pixel more each side for rounding.
        int first = x0, last = x1;
        if (double const slope = std::abs(dy) * inverse_length; slope > 1e-3) {
            double const centre = a.x + across_row / dy - 0.5, half = beyond / slope;
            auto const column = [&](double x) { return static_cast<int>(std::clamp(x, x0 - 1.0, x1 + 1.0)); };
            first = std::max(x0, column(std::floor(centre - half)) - 1);
            last = std::min(x1, column(std::ceil(centre + half)) + 1);
        }
        for (int x = first; x <= last; ++x) {
            double const px = x + 0.5;
            if (length2 > 0.0 && std::abs((px - a.x) * dy - across_row) * inverse_length > beyond) continue;
            double t = length2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            double const ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
            double const distance = std::sqrt(ex * ex + ey * ey);
            double const radius = radius_a + t * widening;
            // The part of a pixel-wide box across the band [-radius, radius]
            // that the pixel's centre, `distance` from the line, sees.
            double const covered = std::min(distance + 0.5, radius) - std::max(distance - 0.5, -radius);
            if (covered <= 0.0) continue;
            auto const level = static_cast<std::uint8_t>(std::lround(std::min(covered, 1.0) * 255.0));
            if (level > row[x]) row[x] = level;
            touched = true;
        }
        if (touched) touch(y, x0, x1);
    }
}

void LineRaster::touch(int y, int x0, int x1) {
    std::size_t const r = static_cast<std::size_t>(y);
    row_first_[r] = std::min(row_first_[r], x0);
    row_last_[r] = std::max(row_last_[r], x1);
    first_row_ = std::min(first_row_, y);
    last_row_ = std::max(last_row_, y);
}

void LineRaster::add_triangle(Point2 a, Point2 b, Point2 c) {
    if (!std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y)) return;
    double const area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0) return;
    // Counter-clockwise in the pixels' frame, so that inside is where every
    // edge function is positive.
    if (area < 0.0) std::swap(b, c);
    int const x0 = pixel_index(std::floor(std::min({a.x, b.x, c.x})), 0, width_);
    int const x1 = pixel_index(std::floor(std::max({a.x, b.x, c.x})), -1, width_ - 1);
    int const y0 = pixel_index(std::floor(std::min({a.y, b.y, c.y})), 0, height_);
    int const y1 = pixel_index(std::floor(std::max({a.y, b.y, c.y})), -1, height_ - 1);
    auto const edge = [](Point2 p, Point2 q, double x, double y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* row = coverage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        bool touched = false;
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                double const py = y + 0.125 + 0.25 * sy;
                for (int sx = 0; sx < 4; ++sx) {
                    double const px = x + 0.125 + 0.25 * sx;
                    inside += edge(a, b, px, py) >= 0.0 && edge(b, c, px, py) >= 0.0 && edge(c, a, px, py) >= 0.0;
                }
            }
            if (inside == 0) continue;
            auto const level = static_cast<std::uint8_t>((inside * 255 + 8) / 16);
            if (level > row[x]) row[x] = level;
            touched = true;
        }
        if (touched) touch(y, x0, x1);
    }
}

void LineRaster::paint(Colour colour) {
    unsigned const alpha = colour.a;
    unsigned const channels[] = {colour.b, colour.g, colour.r, 255u};  // the bytes of a native 0xAARRGGBB
    for (int y = first_row_; y <= last_row_; ++y) {
        std::size_t const r = static_cast<std::size_t>(y);
        int const x0 = row_first_[r], x1 = row_last_[r];
        if (x0 > x1) continue;
        std::uint8_t* row = coverage_.data() + r * static_cast<std::size_t>(width_);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_);
        for (int x = x0; x <= x1; ++x) {
            // A colour's lines are sparse in the rows they reach: skip 32,
            // then eight empty pixels at a time.
            if (x + 32 <= x1) {
                std::uint64_t words[4];
                std::memcpy(words, row + x, sizeof words);
                if ((words[0] | words[1] | words[2] | words[3]) == 0) {
                    x += 31;
                    continue;
                }
            }
            if (x + 8 <= x1) {
                std::uint64_t eight;
                std::memcpy(&eight, row + x, sizeof eight);
                if (eight == 0) {
                    x += 7;
                    continue;
                }
            }
            unsigned const level = row[x];
            if (level == 0) continue;
            row[x] = 0;
            // Premultiplied: each channel is its colour times the source's
            // alpha plus what the source leaves of the picture below.
            unsigned const k = (level * alpha + 127u) / 255u;
            std::uint32_t const below = out[x];
            std::uint32_t result = 0;
            for (unsigned c = 0; c < 4; ++c) {
                unsigned const under = (below >> (8 * c)) & 255u;
                unsigned const value = (channels[c] * k + under * (255u - k) + 127u) / 255u;
                result |= static_cast<std::uint32_t>(value) << (8 * c);
            }
            out[x] = result;
        }
        row_first_[r] = width_;
        row_last_[r] = -1;
    }
    first_row_ = height_;
    last_row_ = -1;
}

}  // namespace corvane::render::detail
