#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/placement_geometry.h"

namespace corvane::testing {

// A placement as plain data: the domain and its streamlines.
struct PlacementData {
    DomainRectangle domain;
    std::vector<std::vector<Point2>> streamlines;

    PlacementGeometry geometry() const { return {domain, streamlines}; }
};

inline DomainRectangle domain_of_size(double width, double height) { return {{0.0, 0.0}, {width, height}}; }

// A streamline of n points along a diagonal, far from any rounding edge.
inline std::vector<Point2> straight_streamline(std::size_t n) {
    std::vector<Point2> points;
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(10.0 + static_cast<double>(i), 20.0 + 0.5 * static_cast<double>(i));
    return points;
}

template <class Writer>
std::string written_by(Writer writer, PlacementData const& data) {
    std::ostringstream out;
    bool const ok = writer(out, data.geometry());
    return ok ? out.str() : std::string("<writer reported failure>");
}

// Lines without their "\n"; a text that does not end in "\n" gets a last
// element "<unterminated: ...>" so that a missing line end shows in a diff.
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t const end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back("<unterminated: " + std::string(text) + ">");
            break;
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace corvane::testing
