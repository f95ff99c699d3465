/*
 * Turns a double into text for messages, with fixed words for NaN and the infinities.
 */
#include "run/given_number.h"

#include <charconv>
#include <cmath>

namespace corvane::run {

std::string given_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room; it writes no terminating zero.
    char buffer[32];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace corvane::run
