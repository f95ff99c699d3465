#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The name of a per-frame output: a file name with one frame number in it,
// written as C's printf writes an int: "%d", "%4d" or "%04d", and "%%" for a
// percent sign (-o frames/f%04d.png). The name is never handed to printf
// itself: only these forms are read, and any other '%' is refused.

namespace corvane::series {

struct OutputPattern {
    std::string before, after;  // the name around the number, "%%" already made '%'
    int width = 0;              // at least this many characters
    bool zeros = false;         // padded with zeros rather than spaces
    std::string error;          // why `name` is no pattern; "" when it is one
    explicit operator bool() const { return error.empty(); }

    // The name of frame `frame`.
    std::string name_of(std::size_t frame) const;
};

// Whether `name` holds a '%' at all, which makes it a pattern or an error.
bool is_pattern(std::string_view name);

OutputPattern parse_output_pattern(std::string_view name);

}  // namespace corvane::series
