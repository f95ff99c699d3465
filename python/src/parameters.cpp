/*
 * Turns a request from Python into engine parameters in domain units, or throws a ValueError.
 * checked_parameters settles the distance first, then the mode, then the ratio, whose default
 * depends on the mode, and last the two steps. Numbers given go through checked against a CLI
 * range, except the distance for a framed field, which distance_in_field_units both tests and
 * converts. The result starts from the struct's defaults, so a distance not given stays at 12.
 */
#include "python/src/parameters.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include <pybind11/pybind11.h>

#include "cli/parameter_ranges.h"
#include "field/domain_units.h"

namespace corvane::python {

namespace {

// corvane-place's ranges, under the arguments' names.
struct Range : cli::ParameterRange {
    char const* name;
};

constexpr Range separating_distance{cli::separating_distance_range, "separating_distance"};
constexpr Range separating_percent{cli::separating_percent_range, "separating_percent"};
constexpr Range saturation_ratio{cli::saturation_ratio_range, "saturation_ratio"};
constexpr Range sampling_step{cli::sampling_step_range, "sampling_step"};
constexpr Range integration_step{cli::integration_step_range, "integration_step"};

// The bounds as the CLI prints them (%g).
std::string bound_text(double value) {
    // A stream's default of 6 significant digits gives the same text as %g, so 51.2 prints as
    // 51.2.
    std::ostringstream text;
    text << value;
    return text.str();
}

// The value given, in full, so that 51.2000001 does not read as 51.2.
std::string given_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The shortest form that reads back as the same double takes at most 24 characters, so it fits
    // and the error code need not be looked at.
    char buffer[32];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The comparisons are false for NaN, so NaN fails.
double checked(Range const& range, double value) {
    double const low = range.low;
    double const high = range.high;
    // True for any value where the range asks for no whole number; otherwise 2.5 fails, as its
    // floor is 2.
    bool const whole = !range.whole || std::floor(value) == value;
    if (!(value >= low && value <= high) || !whole)
        throw pybind11::value_error(std::string(range.name) + " must be " +
                                    (range.whole ? "a whole number" : "a number") + " between " + bound_text(low) +
                                    " and " + bound_text(high) + ", got '" + given_text(value) + "'");
    return value;
}

// A field with a frame takes its distance in its own units: the range of
// per cents of the longer side, checked as corvane-place checks it.
double distance_in_field_units(double value, RegularGridField const& field) {
    double const units = field.data_units_per_domain_unit();
    double const longer_side = domain_long_side * units;
    double const domain_distance = value / units;
    // With a longer side of 512 and 0.5 data units per domain unit, 6 becomes 12 and lies between
    // 0.512 and 51.2; the message gives the same limits in field units, 0.256 and 25.6. The test
    // is a negation so that NaN fails.
    if (!(domain_distance >= length_from_percent(separating_percent.low) &&
          domain_distance <= length_from_percent(separating_percent.high)))
        throw pybind11::value_error(
            std::string(separating_distance.name) + " is in the field's units here and must be between " +
            bound_text(longer_side * separating_percent.low / 100.0) + " and " +
            bound_text(longer_side * separating_percent.high / 100.0) + " (0.1 to 10 % of its longer side, " +
            bound_text(longer_side) + "), got '" + given_text(value) + "'");
    return domain_distance;
}

}  // namespace

// checked_parameters compares request.mode with these names too, so changing one changes both what
// is accepted and what is reported.
char const* mode_name(PlacementMode mode) { return mode == PlacementMode::even ? "even" : "classic"; }

PlacementParameters checked_parameters(ParameterRequest const& request, RegularGridField const* field) {
    if (request.separating_distance && request.separating_percent)
        throw pybind11::value_error("separating_distance and separating_percent cannot be used together");
    PlacementParameters parameters;
    if (request.separating_distance && field && field->has_frame())
        parameters.separating_distance = distance_in_field_units(*request.separating_distance, *field);
    else if (request.separating_distance)
        parameters.separating_distance = checked(separating_distance, *request.separating_distance);
    if (request.separating_percent)
        parameters.separating_distance = length_from_percent(checked(separating_percent, *request.separating_percent));
    if (request.mode == mode_name(PlacementMode::even)) parameters.mode = PlacementMode::even;
    else if (request.mode != mode_name(PlacementMode::classic))
        throw pybind11::value_error("mode must be classic or even, got '" + request.mode + "'");
    // As corvane-place: each mode runs at its own ratio unless one is given.
    parameters.saturation_ratio = request.saturation_ratio ? checked(saturation_ratio, *request.saturation_ratio)
                                                           : default_saturation_ratio(parameters.mode);
    // Checked as a double first: the cast alone would drop a fraction silently, and is undefined
    // for NaN or a value too large for int.
    parameters.sampling_step = static_cast<int>(checked(sampling_step, request.sampling_step));
    parameters.integration_step = checked(integration_step, request.integration_step);
    return parameters;
}

}  // namespace corvane::python
