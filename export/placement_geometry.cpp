/*
 * Adapts a finished placement to the form the writers take.
 */
#include "export/placement_geometry.h"

#include <type_traits>

#include "placement/streamline_placement.h"

namespace corvane {

static_assert(std::is_same_v<Streamline, std::vector<Point2>>,
              "PlacementGeometry views the engine's streamlines without copying them");

// The members left out keep their defaults, so writers measure positions from the domain's corner.
PlacementGeometry geometry_of(StreamlinePlacement const& placement) {
    return {{{placement.x_min(), placement.y_min()}, {placement.x_max(), placement.y_max()}}, placement.streamlines()};
}

}  // namespace corvane
