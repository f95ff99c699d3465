#pragma once

#include <string>

namespace corvane::run {

// A number as the user gave it, with its text for messages: as typed on the
// command line, in full from a program (given). A text that is no number is
// given as NaN, which no check admits.
struct GivenNumber {
    double value = 0.0;
    std::string text;
};

// A value's text in full, so that 51.2000001 does not read as 51.2: the
// shortest text that reads back as the same double, "nan", "inf", "-inf".
std::string given_text(double value);
inline GivenNumber given(double value) { return {value, given_text(value)}; }

}  // namespace corvane::run
