#pragma once

#include <string>
#include <vector>

#include "placement/streamline_placement.h"

namespace corvane::testing {

// Where two lists of streamlines first differ, point for point and to the
// last bit, in words for a failure message; empty when they are the same.
inline std::string streamline_difference(std::vector<Streamline> const& a, std::vector<Streamline> const& b) {
    if (a.size() != b.size()) return std::to_string(a.size()) + " streamlines against " + std::to_string(b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size())
            return "streamline " + std::to_string(k) + ": " + std::to_string(a[k].size()) + " points against " +
                   std::to_string(b[k].size());
        for (std::size_t m = 0; m < a[k].size(); ++m)
            if (a[k][m].x != b[k][m].x || a[k][m].y != b[k][m].y)
                return "streamline " + std::to_string(k) + " differs at point " + std::to_string(m);
    }
    return {};
}

inline bool same_streamlines(std::vector<Streamline> const& a, std::vector<Streamline> const& b) {
    return streamline_difference(a, b).empty();
}

}  // namespace corvane::testing
