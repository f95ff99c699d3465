#pragma once

namespace corvane {

// The engine works in a domain whose longer side measures this many units,
// whatever the size and units of the field it places over. Separating
// distances and point sizes are stated in these units or in per cent of them.
inline constexpr double domain_long_side = 512.0;

// The two conversions between a length in domain units and per cent of the
// longer side. Division by a power of two is exact, so the first equals
// multiplying by 2^-9 and then by 100; the second multiplies in that order.
constexpr double percent_of_long_side(double length) { return length / domain_long_side * 100.0; }
constexpr double length_from_percent(double percent) { return percent * 0.01 * domain_long_side; }

}  // namespace corvane
