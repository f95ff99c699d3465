#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "export/placement_geometry.h"
#include "support/text_lines.h"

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

}  // namespace corvane::testing
