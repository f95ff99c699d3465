#pragma once

// The admitted range of each placement parameter, inclusive, the distance in
// domain units: one rule for corvane-place's options and the Python
// package's arguments. The ranges are those the desktop program's Options
// dialog accepts (the separating distance there is a percentage of 512: 0.1
// to 10), except that the sampling step may also be 0, every sample a key
// sample.

namespace corvane::cli {

struct ParameterRange {
    double low;
    double high;
    bool whole;  // whole numbers only
};

inline constexpr ParameterRange separating_distance_range{0.512, 51.2, false};
inline constexpr ParameterRange separating_percent_range{0.1, 10.0, false};
inline constexpr ParameterRange saturation_ratio_range{1.0, 10.0, false};
inline constexpr ParameterRange sampling_step_range{0.0, 5.0, true};
inline constexpr ParameterRange integration_step_range{0.1, 10.0, false};

}  // namespace corvane::cli
