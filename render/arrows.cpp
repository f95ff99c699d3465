#include "render/arrows.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane::render {

// The default spacing, 4 separating distances (a figure raises it to its
// floor: default_arrow_spacing): the lines are one distance
// apart, so an arrow every four distances along each of them puts about one
// arrow in every patch of 4 x 4 distances, which is enough to read the flow's
// sense anywhere in the picture, while an arrow of 0.4 d then covers a
// tenth of the line's length and the lines do not read as dashed.
constexpr double default_spacing_in_distances = 4.0;

double default_arrow_spacing(double separating_distance, double unit) {
    return std::max(default_spacing_in_distances * separating_distance, shortest_default_arrow_spacing * unit);
}

ArrowRule arrow_rule(double separating_distance, double line_width, DomainRectangle bounds, double spacing,
                     bool within_spacing) {
    ArrowRule rule;
    rule.spacing = spacing > 0.0 ? spacing : default_spacing_in_distances * separating_distance;
    rule.length = std::max(0.4 * separating_distance, 2.5 * line_width);
    rule.half_width = std::max(0.4 * rule.length, line_width);
    if (within_spacing) {
        rule.length = std::min(rule.length, separating_distance);
        rule.half_width = std::min(rule.half_width, 0.4 * separating_distance);
    }
    rule.bounds = bounds;
    return rule;
}

namespace {

// Arc-length positions along one streamline, with the cumulative lengths
// computed once.
class ArcLength {
public:
    explicit ArcLength(std::vector<Point2> const& points) : points_(points) {
        cumulative_.reserve(points.size());
        double total = 0.0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (k > 0) total += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
            cumulative_.push_back(total);
        }
    }

    double total() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }

    Point2 at(double s) const {
        s = std::clamp(s, 0.0, total());
        std::size_t const k =
            static_cast<std::size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), s) - cumulative_.begin());
        if (k == 0) return points_.front();
        if (k >= points_.size()) return points_.back();
        double const span = cumulative_[k] - cumulative_[k - 1];
        double const t = span > 0.0 ? (s - cumulative_[k - 1]) / span : 0.0;
        Point2 const a = points_[k - 1], b = points_[k];
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }

private:
    std::vector<Point2> const& points_;
    std::vector<double> cumulative_;
};

bool inside(Point2 p, DomainRectangle const& r) {
    return p.x >= r.min_corner.x && p.x <= r.max_corner.x && p.y >= r.min_corner.y && p.y <= r.max_corner.y;
}

// The arrow centred at arc length s; its axis is the chord over its own
// length, which follows a curved line better than the tangent of one segment.
// Arc length grows against the flow, so the tip lies at the smaller one.
std::optional<Arrow> arrow_at(ArcLength const& arc, double s, ArrowRule const& rule) {
    Point2 const tip_side = arc.at(s - 0.5 * rule.length);
    Point2 const base_side = arc.at(s + 0.5 * rule.length);
    double const dx = tip_side.x - base_side.x, dy = tip_side.y - base_side.y;
    double const chord = std::hypot(dx, dy);
    if (!(chord > 0.0)) return std::nullopt;
    double const ux = dx / chord, uy = dy / chord;
    Point2 const centre = arc.at(s);
    Arrow arrow;
    arrow.centre = centre;
    arrow.tip = {centre.x + 0.5 * rule.length * ux, centre.y + 0.5 * rule.length * uy};
    Point2 const base{centre.x - 0.5 * rule.length * ux, centre.y - 0.5 * rule.length * uy};
    arrow.left = {base.x - rule.half_width * uy, base.y + rule.half_width * ux};
    arrow.right = {base.x + rule.half_width * uy, base.y - rule.half_width * ux};
    if (!inside(arrow.tip, rule.bounds) || !inside(arrow.left, rule.bounds) || !inside(arrow.right, rule.bounds))
        return std::nullopt;
    return arrow;
}

// The fitting arrow nearest to the middle of [from, to], tried in steps of a
// quarter arrow length outwards from the middle.
std::optional<Arrow> arrow_in(ArcLength const& arc, double from, double to, ArrowRule const& rule) {
    double const middle = 0.5 * (from + to);
    double const reach = 0.5 * (to - from) - 0.5 * rule.length;
    double const step = 0.25 * rule.length;
    for (double offset = 0.0; offset <= reach; offset += step) {
        if (auto const arrow = arrow_at(arc, middle - offset, rule)) return arrow;
        if (offset > 0.0)
            if (auto const arrow = arrow_at(arc, middle + offset, rule)) return arrow;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Arrow> place_arrows(std::span<std::vector<Point2> const> streamlines, ArrowRule const& rule) {
    std::vector<Arrow> arrows;
    if (!(rule.length > 0.0) || !(rule.spacing > 0.0)) return arrows;
    for (std::vector<Point2> const& streamline : streamlines) {
        if (streamline.size() < 2) continue;
        ArcLength const arc(streamline);
        double const total = arc.total();
        if (!(total >= 2.0 * rule.length)) continue;
        double const wanted = std::max(1.0, std::round(total / rule.spacing));
        std::size_t const parts = static_cast<std::size_t>(std::min(wanted, total / rule.length));
        double const part = total / static_cast<double>(parts);
        std::size_t const before = arrows.size();
        for (std::size_t i = 0; i < parts; ++i)
            if (auto const arrow =
                    arrow_in(arc, static_cast<double>(i) * part, static_cast<double>(i + 1) * part, rule))
                arrows.push_back(*arrow);
        // A line along the border may have no fitting place in any part but
        // one between two of them.
        if (arrows.size() == before)
            if (auto const arrow = arrow_in(arc, 0.0, total, rule)) arrows.push_back(*arrow);
    }
    return arrows;
}

}  // namespace corvane::render
