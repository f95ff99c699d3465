#pragma once

// Ticks at round values for an axis or a colour bar, and their labels.
//
// The locator steps by 1, 2 or 5 times a power of ten: the smallest such step
// at least the range over `max_intervals`, or the next smaller ones while
// fewer than two of its multiples fall inside the range. The ticks are the
// step's multiples inside the range (to rounding), each the double nearest
// its decimal value.
//
// The labels are written with one number of decimals for the whole axis, the
// fewest that tell every tick apart, and no exponent. Values far from 1 (a
// largest tick from 10^6 up, or below 10^-4) are written in units of a power
// of ten, and values that share four or more leading digits (4 500 100 ..
// 4 500 400) as the difference from a common offset; `offset` then says
// which: "1e-6", "+4.5e6", "1e3+4.5e6" (the power, then the offset, as the
// label to place at the axis's end).

#include <string>
#include <vector>

namespace corvane::render {

struct Ticks {
    std::vector<double> values;       // ascending, inside the range
    std::vector<std::string> labels;  // one per value
    std::string offset;               // empty when the labels are the values
};

// No ticks for an empty or non-finite range, or one too narrow for a double
// to tell its ends apart at a round step.
Ticks locate_ticks(double low, double high, int max_intervals = 9);

}  // namespace corvane::render
