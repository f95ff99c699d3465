/*
 * Maps the domain corners and streamline points one by one through the field's frame, keeping the
 * order and number of lines and points.
 */
#include "export/data_coordinates.h"

namespace corvane {

PlacementGeometry geometry_in_data_coordinates(PlacementGeometry const& domain_geometry, RegularGridField const& field,
                                               std::vector<std::vector<Point2>>& storage) {
    if (!field.has_frame()) return domain_geometry;
    // Drops the lines of an earlier call, so the input's spans must not view this same storage.
    storage.clear();
    storage.reserve(domain_geometry.streamlines.size());
    for (auto const& streamline : domain_geometry.streamlines) {
        std::vector<Point2>& converted = storage.emplace_back();
        converted.reserve(streamline.size());
        for (Point2 const p : streamline) converted.push_back(field.domain_to_data(p));
    }
    PlacementGeometry geometry;
    geometry.domain = {field.domain_to_data(domain_geometry.domain.min_corner),
                       field.domain_to_data(domain_geometry.domain.max_corner)};
    // Taken only after the loop: a span fixes its pointer and length here, so adding lines to the
    // storage later would not show, or would leave it dangling.
    geometry.streamlines = storage;
    geometry.in_data_coordinates = true;
    geometry.data_units_per_domain_unit = field.data_units_per_domain_unit();
    // Still views the caller's ids, which match because line i stays line i.
    geometry.line_ids = domain_geometry.line_ids;
    return geometry;
}

}  // namespace corvane
