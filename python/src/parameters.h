#pragma once

#include <optional>
#include <string>

#include "field/regular_grid_field.h"
#include "placement/streamline_placement.h"

namespace corvane::python {

// The placement's parameters as Python passes them, before any check.
// Lengths are in the field's own units: data units for a field with a frame,
// domain units (the longer side measures 512) for one without.
struct ParameterRequest {
    std::optional<double> separating_distance;
    std::optional<double> separating_percent;
    std::optional<double> saturation_ratio;  // the mode's own when not given
    double sampling_step = 1.0;
    double integration_step = 1.0;
    std::string mode = "classic";
};

// Checked parameters in the engine's domain units; the default distance is
// corvane-place's, 12 units (2.34375 % of the longer side).
struct PlacementParameters {
    double separating_distance = 12.0;
    double saturation_ratio = 1.6;
    int sampling_step = 1;
    double integration_step = 1.0;
    PlacementMode mode = PlacementMode::classic;
};

// The mode's name, as corvane-place --mode takes it.
char const* mode_name(PlacementMode mode);

// Checks every value against the range corvane-place accepts and converts
// the separating distance to domain units: for a field with a frame it is in
// the field's own units, for one without (or no field: a request already in
// domain units) in domain units. Throws pybind11::value_error with the CLI's
// message, the option named as the keyword argument, the value in full.
PlacementParameters checked_parameters(ParameterRequest const& request, RegularGridField const* field);

}  // namespace corvane::python
