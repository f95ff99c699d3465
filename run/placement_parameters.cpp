/*
 * Turns a request for a placement, made of optional numbers, names and seeds, into checked
 * parameters in the engine's domain units. Single checks return a message, empty when the value is
 * good, and checked_parameters runs them in a fixed order and stops at the first message. A field
 * with a frame changes how the separating distance is read, since it is then in the field's own
 * units. Messages carry option marks instead of names, which parameter_error_text replaces with
 * those of the caller.
 */
#include "run/placement_parameters.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "field/domain_units.h"
#include "formats/option_marks.h"

namespace corvane::run {

namespace {

constexpr char parameter_family = 'P';

// By Parameter; the mode has no range.
constexpr ParameterRange ranges[] = {
    {0.512, 51.2, false},  // separating distance, domain units
    {0.1, 10.0, false},    // separating percent
    {1.0, 10.0, false},    // saturation ratio
    {0.0, 5.0, true},      // sampling step
    {0.1, 10.0, false},    // integration step, domain units
};

// Bounds as printf's %g prints them.
std::string bound_text(double value) {
    // A stream's default is six significant digits without trailing zeros, so 51.2 stays "51.2"
    // and rounding noise in computed bounds disappears.
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::string parameter_mark(Parameter parameter) { return option_mark(parameter_family, static_cast<int>(parameter)); }

// Works on marks made with the same family letter as parameter_mark, so both must keep using
// parameter_family.
std::string parameter_error_text(std::string_view error, ParameterNames const& names) {
    return with_option_names(error, parameter_family, names);
}

// The enumerator is the index and nothing checks it, so pass only parameters that have a row in
// the table, and keep the two in the same order.
ParameterRange range_of(Parameter number) { return ranges[static_cast<std::size_t>(number)]; }

// Both ends of the range are allowed. A sampling step of 2.5 lies between 0 and 5 but is refused,
// because its floor, 2, differs from it; 5 passes.
std::string range_error(Parameter number, GivenNumber const& value) {
    ParameterRange const range = range_of(number);
    // The comparisons are false for NaN, so NaN fails.
    bool const in_range = value.value >= range.low && value.value <= range.high;
    if (in_range && (!range.whole || std::floor(value.value) == value.value)) return {};
    return parameter_mark(number) + " must be " + (range.whole ? "a whole number" : "a number") + " between " +
           bound_text(range.low) + " and " + bound_text(range.high) + ", got " + quoted(value.text);
}

char const* mode_name(PlacementMode mode) { return mode == PlacementMode::even ? "even" : "classic"; }

// Compares with the texts of mode_name, so the names read and written cannot drift apart. The
// match is exact, including case.
std::optional<PlacementMode> mode_named(std::string_view name) {
    for (PlacementMode const mode : {PlacementMode::classic, PlacementMode::even})
        if (name == mode_name(mode)) return mode;
    return std::nullopt;
}

std::string mode_error(std::string_view name) {
    return parameter_mark(Parameter::mode) + " must be classic or even, got " + quoted(name);
}

char const* direction_name(IntegrationDirection direction) {
    switch (direction) {
    case IntegrationDirection::forward: return "forward";
    case IntegrationDirection::backward: return "backward";
    // `both` shares the final return, which also gives the function a result for a value outside
    // the enumeration.
    case IntegrationDirection::both: break;
    }
    return "both";
}

// A direction missing from this list could be written by direction_name but not read back.
std::optional<IntegrationDirection> direction_named(std::string_view name) {
    for (IntegrationDirection const direction :
         {IntegrationDirection::both, IntegrationDirection::forward, IntegrationDirection::backward})
        if (name == direction_name(direction)) return direction;
    return std::nullopt;
}

std::string direction_error(std::string_view name) {
    return parameter_mark(Parameter::integration_direction) + " must be both, forward or backward, got " + quoted(name);
}

double PlacementParameters::separating_percent() const { return percent_of_long_side(separating_distance); }

// Copies the placement's own settings; integration_step is not among them.
PlacementSettings PlacementParameters::settings() const {
    PlacementSettings settings;
    settings.separating_distance = separating_distance;
    settings.saturation_ratio = saturation_ratio;
    settings.sampling_step = sampling_step;
    settings.mode = mode;
    settings.seeds = seeds;
    settings.direction = direction;
    settings.seed_clearance = seed_clearance;
    return settings;
}

// The result is a distance in domain units, or 0 with a message, so callers must look at the error
// first.
DistanceInDomain distance_in_domain(GivenNumber const& distance, RegularGridField const* field) {
    if (!field || !field->has_frame()) {
        std::string error = range_error(Parameter::separating_distance, distance);
        // Braces evaluate from left to right, so the error is tested before it is moved from.
        return {error.empty() ? distance.value : 0.0, std::move(error)};
    }
    // A field with a frame takes its distance in its own units, within the
    // range of per cents of its longer side.
    ParameterRange const percent = range_of(Parameter::separating_percent);
    double const units = field->data_units_per_domain_unit();
    double const longer_side = domain_long_side * units;
    // With 0.5 data units per domain unit, a distance of 3 becomes 3 / 0.5 = 6 domain units, and
    // that is what the range is checked against.
    double const domain_distance = distance.value / units;
    // NaN fails both comparisons and so ends in the message.
    if (domain_distance >= length_from_percent(percent.low) && domain_distance <= length_from_percent(percent.high))
        return {domain_distance, {}};
    // The bounds are converted back to the field's units to compare with what was typed. The words
    // "0.1 to 10 %" are fixed text, so a change to the percent range must be made here too.
    return {0.0, parameter_mark(Parameter::separating_distance) + " is in the field's units here and must be between " +
                     bound_text(longer_side * percent.low / 100.0) + " and " +
                     bound_text(longer_side * percent.high / 100.0) + " (0.1 to 10 % of its longer side, " +
                     bound_text(longer_side) + "), got " + quoted(distance.text)};
}

namespace {

// The seeds in domain units, or the message for the first bad one.
std::string seeds_in_domain(std::vector<Point2> const& given, RegularGridField const* field,
                            std::vector<Point2>& seeds) {
    // Seeds are appended as they pass, so after an error the vector holds those before the bad
    // one.
    seeds.clear();
    seeds.reserve(given.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
        Point2 const p = given[k];
        // Seeds are counted from 1 in messages: the first element is "seed 1".
        std::string const which = parameter_mark(Parameter::seeds) + ": seed " + std::to_string(k + 1) + " (" +
                                  bound_text(p.x) + ", " + bound_text(p.y) + ")";
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return which + " must have finite coordinates";
        // Without a field there is no domain to compare with, so finite coordinates are taken as
        // domain units.
        if (!field) {
            seeds.push_back(p);
            continue;
        }
        Point2 q = field->data_to_domain(p);
        // A seed on the border in data units may land a rounding error
        // outside it in domain units.
        double const slack = 1e-9 * std::max(field->width(), field->height());
        // The slack follows the longer side. For a field 512 by 256 it is 5.12e-7: x = 512.0000001
        // is pulled back to 512, while x = 512.001 is left alone and refused by the domain check
        // below.
        if (q.x >= -slack && q.x <= field->width() + slack && q.y >= -slack && q.y <= field->height() + slack)
            q = {std::clamp(q.x, 0.0, field->width()), std::clamp(q.y, 0.0, field->height())};
        if (!field->is_in_domain(q)) {
            // The corners are given in data units, the same as the seed in the message.
            Point2 const low = field->domain_to_data({0.0, 0.0});
            Point2 const high = field->domain_to_data({field->width(), field->height()});
            return which + " lies outside the field's domain, x " + bound_text(low.x) + " to " + bound_text(high.x) +
                   " and y " + bound_text(low.y) + " to " + bound_text(high.y);
        }
        seeds.push_back(q);
    }
    return {};
}

}  // namespace

// Both options set the same distance, so giving the two together is refused rather than letting
// one win.
std::string distance_choice_error(ParameterRequest const& request) {
    if (!request.separating_distance || !request.separating_percent) return {};
    return parameter_mark(Parameter::separating_distance) + " and " + parameter_mark(Parameter::separating_percent) +
           " cannot be used together";
}

// Values that were not requested keep the defaults of PlacementParameters. When the error is set,
// the parameters may be only partly filled and must not be used.
CheckedParameters checked_parameters(ParameterRequest const& request, RegularGridField const* field) {
    CheckedParameters checked;
    PlacementParameters& parameters = checked.parameters;
    // Stores the message and hands back the result, so that a failed check can return in one
    // statement.
    auto fail = [&](std::string error) {
        checked.error = std::move(error);
        return checked;
    };
    if (std::string error = distance_choice_error(request); !error.empty()) return fail(std::move(error));
    if (request.separating_distance) {
        DistanceInDomain const distance = distance_in_domain(*request.separating_distance, field);
        if (!distance.error.empty()) return fail(distance.error);
        parameters.separating_distance = distance.domain_distance;
    }
    if (request.separating_percent) {
        if (std::string error = range_error(Parameter::separating_percent, *request.separating_percent); !error.empty())
            return fail(std::move(error));
        // The percent ends up as a domain length, so later code deals with one distance however it
        // was asked for.
        parameters.separating_distance = length_from_percent(request.separating_percent->value);
    }
    std::optional<PlacementMode> const mode = mode_named(request.mode);
    if (!mode) return fail(mode_error(request.mode));
    parameters.mode = *mode;
    // The numbers kept as given; each checked against its range.
    struct Number {
        Parameter parameter;
        // Refers to the request's own optional, which outlives the loop, so no text is copied.
        std::optional<GivenNumber> const& given;
    };
    for (Number const number : {Number{Parameter::saturation_ratio, request.saturation_ratio},
                                Number{Parameter::sampling_step, request.sampling_step},
                                Number{Parameter::integration_step, request.integration_step}})
        if (number.given)
            if (std::string error = range_error(number.parameter, *number.given); !error.empty())
                return fail(std::move(error));
    if (request.saturation_ratio) parameters.saturation_ratio = request.saturation_ratio->value;
    // The cast loses nothing: range_error has already refused fractions, NaN and values outside 0
    // to 5.
    if (request.sampling_step) parameters.sampling_step = static_cast<int>(request.sampling_step->value);
    if (request.integration_step) parameters.integration_step = request.integration_step->value;
    // Seeds go straight into the result, converted to domain units when there is a field.
    if (std::string error = seeds_in_domain(request.seeds, field, parameters.seeds); !error.empty())
        return fail(std::move(error));
    std::optional<IntegrationDirection> const direction = direction_named(request.integration_direction);
    if (!direction) return fail(direction_error(request.integration_direction));
    parameters.direction = *direction;
    return checked;
}

}  // namespace corvane::run
