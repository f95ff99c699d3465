#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/place_arguments.h"
#include "export/placement_file.h"
#include "field/regular_grid_field.h"
#include "render/field_magnitude.h"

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

// The coordinates the outputs are written in: EPS always in the engine's
// domain; the others in the field's data coordinates unless --coordinates
// domain asks for the domain (a .vec field has only the domain).
class OutputGeometries {
public:
    OutputGeometries(PlacementGeometry const& domain_geometry, RegularGridField const& field, bool domain_coordinates);
    OutputGeometries(OutputGeometries const&) = delete;  // the data geometry views storage_
    OutputGeometries& operator=(OutputGeometries const&) = delete;

    PlacementGeometry const& domain() const { return domain_; }
    // The geometry of every output but EPS.
    PlacementGeometry const& outputs() const { return outputs_; }
    // From the outputs' coordinates back to the field's domain, for the
    // figures' magnitude lookup.
    render::PictureToField to_field() const;
    // A length of the domain in the outputs' units.
    double in_output_units(double domain_length) const { return domain_length * scale_; }

private:
    std::vector<std::vector<Point2>> storage_;
    PlacementGeometry domain_;
    PlacementGeometry outputs_;
    Point2 origin_;       // data coordinates of the domain's origin
    double scale_ = 1.0;  // output units per domain unit
};

}  // namespace corvane::cli
