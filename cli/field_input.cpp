/*
 * Reads the field named on the command line and settles the separating distance in domain units,
 * then holds the geometry the outputs are written in. Reading comes first because the option
 * checks depend on what was read: the format found, and whether the field has a frame.
 * OutputGeometries then keeps the scale and origin that to_field needs to lead output coordinates
 * back to the domain.
 */
#include "cli/field_input.h"

#include <sstream>

#include "export/data_coordinates.h"
#include "field/domain_units.h"

namespace corvane::cli {

namespace {

constexpr int exit_file_failure = 1;
constexpr int exit_usage = 2;

// The range of the desktop program's Options dialog, 0.1 % to 10 % of the
// longer side, here in the field's own units.
constexpr double lowest_percent = 0.1;
constexpr double highest_percent = 10.0;

// Default stream formatting keeps six significant digits, so 1e-07 stays readable where
// std::to_string would give 0.000000.
std::string shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

FieldInput read_field_input(PlaceArguments const& arguments) {
    FieldInput input;
    formats::FieldReadResult read = formats::read_field(arguments.field_path, arguments.read_options);
    if (!read) {
        input.error = read.error;
        input.exit_code = exit_file_failure;
        return input;
    }
    if (std::string const error = option_not_read_error(arguments, read.format); !error.empty()) {
        input.error = error;
        input.exit_code = exit_usage;
        return input;
    }
    input.field = std::move(read.field);
    input.separating_distance = arguments.separating_distance;
    RegularGridField const& field = *input.field;
    if (!field.has_frame()) {
        // A .vec found by its content (a .txt or .dat): the classic range.
        if (std::string const error = classic_distance_error(arguments); !error.empty()) {
            // The field was already moved in, and FieldInput's bool tests the field alone, so a
            // failure from here on must drop it.
            input.field.reset();
            input.error = error;
            input.exit_code = exit_usage;
        }
        return input;
    }
    if (!arguments.separating_distance_given) return input;

    double const units = field.data_units_per_domain_unit();
    double const longer_side = domain_long_side * units;
    double const value = arguments.separating_distance_value;
    // With 2 data units per domain unit, a distance of 10 becomes 5.
    double const domain_distance = value / units;
    // Negated so that a NaN, which fails both comparisons, is refused too.
    if (!(domain_distance >= length_from_percent(lowest_percent) &&
          domain_distance <= length_from_percent(highest_percent))) {
        input.field.reset();
        input.error = "--separating-distance is in the field's units here and must be between " +
                      shown(longer_side * lowest_percent / 100.0) + " and " +
                      shown(longer_side * highest_percent / 100.0) + " (0.1 to 10 % of its longer side, " +
                      shown(longer_side) + "), got '" + arguments.separating_distance_text + "'";
        input.exit_code = exit_usage;
        return input;
    }
    input.separating_distance = domain_distance;
    return input;
}

OutputGeometries::OutputGeometries(PlacementGeometry const& domain_geometry, RegularGridField const& field,
                                   bool domain_coordinates)
    : domain_(domain_geometry),
      outputs_(domain_coordinates ? domain_geometry : geometry_in_data_coordinates(domain_geometry, field, storage_)) {
    if (outputs_.in_data_coordinates) {
        origin_ = field.domain_to_data(Point2{0.0, 0.0});
        scale_ = field.data_units_per_domain_unit();
    }
}

render::PictureToField OutputGeometries::to_field() const {
    // Solves data = origin + scale * domain for the domain: with origin 10 and scale 2, data 14
    // gives 14 / 2 - 10 / 2 = 2.
    return {1.0 / scale_, -origin_.x / scale_, 1.0 / scale_, -origin_.y / scale_};
}

}  // namespace corvane::cli
