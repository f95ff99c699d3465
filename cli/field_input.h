#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/place_arguments.h"
#include "export/placement_file.h"
#include "field/regular_grid_field.h"

namespace corvane::cli {

// The field of the command line, read in whatever format it is, and the
// separating distance in domain units: --separating-distance is in a data
// field's own units, so only now can it be converted and its range checked.
struct FieldInput {
    std::unique_ptr<RegularGridField> field;
    double separating_distance = 0.0;  // domain units
    std::string error;
    int exit_code = 0;  // 1: the file cannot be read; 2: a usage error
    explicit operator bool() const { return field != nullptr; }
};

FieldInput read_field_input(PlaceArguments const& arguments);

// The geometry each output is written in: EPS always in the engine's
// domain; the others in the field's data coordinates unless
// --coordinates domain asks for the domain.
class OutputGeometries {
public:
    OutputGeometries(PlacementGeometry const& domain_geometry, RegularGridField const& field, bool domain_coordinates);
    OutputGeometries(OutputGeometries const&) = delete;  // the data geometry views storage_
    OutputGeometries& operator=(OutputGeometries const&) = delete;
    PlacementGeometry const& for_format(OutputFormat format) const;

    // What an output of `format` is made from: its geometry, the map from
    // that geometry's coordinates to the field's domain, and the separating
    // distance (given in domain units) in those coordinates.
    OutputContext context_for(OutputFormat format, double separating_distance, FigureOptions const& figure) const;

private:
    RegularGridField const& field_;
    std::vector<std::vector<Point2>> storage_;
    PlacementGeometry domain_;
    PlacementGeometry data_;
};

} // namespace corvane::cli
