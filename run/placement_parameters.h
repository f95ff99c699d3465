#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field/regular_grid_field.h"
#include "placement/streamline_placement.h"
#include "run/given_number.h"

// The placement's parameters as every door takes them: their identities,
// their ranges and units, each mode's defaults, and the checks that turn
// what a user gave into the values the engine runs on. Messages name a
// parameter by its mark (formats/option_marks.h); each door words them with
// its own names, by parameter_error_text.

namespace corvane::run {

enum class Parameter {
    separating_distance,
    separating_percent,
    saturation_ratio,
    sampling_step,
    integration_step,
    mode,
    seeds,
    integration_direction
};
inline constexpr std::size_t parameter_count = 8;
// The name of each parameter, in the order of Parameter.
using ParameterNames = std::array<std::string_view, parameter_count>;

std::string parameter_mark(Parameter parameter);
std::string parameter_error_text(std::string_view error, ParameterNames const& names);

// The admitted range of a number, inclusive. They are those of the desktop
// program's Options dialog (the distance there is 0.1 % to 10 % of the
// longer side), except that the sampling step may also be 0, every sample a
// key sample.
struct ParameterRange {
    double low;
    double high;
    bool whole;  // whole numbers only
};

// The separating distance's range is in domain units, that of a field with a
// frame in its own units (distance_range_in).
ParameterRange range_of(Parameter number);

// The number's range as a message naming it ("" when it is in range); NaN
// is out of every range.
std::string range_error(Parameter number, GivenNumber const& value);

// The mode of its name, "classic" or "even"; and the message for another.
char const* mode_name(PlacementMode mode);
std::optional<PlacementMode> mode_named(std::string_view name);
std::string mode_error(std::string_view name);

// The integration direction of its name, "both", "forward" or "backward";
// and the message for another.
char const* direction_name(IntegrationDirection direction);
std::optional<IntegrationDirection> direction_named(std::string_view name);
std::string direction_error(std::string_view name);

// What a user asked for, unchecked. The separating distance is in the
// field's own units: data units for a field with a frame, domain units (the
// longer side measures 512) for one without; or in per cent of the longer
// side. Whatever is not given takes its default.
struct ParameterRequest {
    std::optional<GivenNumber> separating_distance;
    std::optional<GivenNumber> separating_percent;
    std::optional<GivenNumber> saturation_ratio;  // unset: the mode's own
    std::optional<GivenNumber> sampling_step;     // unset: 1
    std::optional<GivenNumber> integration_step;  // unset: 1, in domain units
    std::string mode = "classic";
    // In the field's own coordinates, as the distance; in the order given.
    std::vector<Point2> seeds;
    std::string integration_direction = "both";
};

// Checked parameters, lengths in the engine's domain units. The defaults are
// the desktop program's: 12 units (2.34375 % of the longer side), the mode's
// own saturation ratio, one plain sample between key samples, a step of 1.
struct PlacementParameters {
    double separating_distance = 12.0;
    std::optional<double> saturation_ratio;  // unset: the mode's own
    int sampling_step = 1;
    double integration_step = 1.0;
    PlacementMode mode = PlacementMode::classic;
    std::vector<Point2> seeds;  // domain units
    IntegrationDirection direction = IntegrationDirection::both;
    SeedClearance seed_clearance = SeedClearance::separating_distance;

    // The ratio the placement runs at.
    double ratio() const { return saturation_ratio.value_or(default_saturation_ratio(mode)); }
    double separating_percent() const;
    // The settings of a whole placement without a log; the caller adds the rest.
    PlacementSettings settings() const;
    bool operator==(PlacementParameters const&) const = default;
};

// The separating distance given in `field`'s own units, in domain units; or
// the message of its range there.
struct DistanceInDomain {
    double domain_distance = 0.0;
    std::string error;
};
DistanceInDomain distance_in_domain(GivenNumber const& distance, RegularGridField const* field);

// Both a distance and a per cent given, as the message; "" otherwise.
std::string distance_choice_error(ParameterRequest const& request);

// Every value checked, in the order of ParameterRequest, and converted to
// domain units. Without a field (or for a field without a frame) the
// distance and the seeds are in domain units. A seed must be finite and,
// when the field is known, in its domain (one off it by rounding alone is
// moved onto its border); one in a masked cell is the engine's to skip.
struct CheckedParameters {
    PlacementParameters parameters;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
CheckedParameters checked_parameters(ParameterRequest const& request, RegularGridField const* field);

}  // namespace corvane::run
