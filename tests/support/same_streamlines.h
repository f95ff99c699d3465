#pragma once

#include <vector>

#include "placement/streamline_placement.h"

namespace corvane::testing {

// The same streamlines, point for point, to the last bit.
inline bool same_streamlines(std::vector<Streamline> const& a, std::vector<Streamline> const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) return false;
        for (std::size_t m = 0; m < a[k].size(); ++m)
            if (a[k][m].x != b[k][m].x || a[k][m].y != b[k][m].y) return false;
    }
    return true;
}

} // namespace corvane::testing
