#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formats/read_field.h"

// A parse of a large file asks ReadOptions::interrupted now and then, not
// at every value: the question may take a lock (Python's, to run its signal
// handlers), and asked every few tens of thousands of values it costs
// nothing beside the parsing, yet comes many times a second.

namespace corvane::formats {

class ReadInterruption {
public:
    // The values, rows or tuples between two questions.
    static constexpr std::uint32_t interval = std::uint32_t{1} << 16;

    explicit ReadInterruption(std::function<bool()> const& interrupted) : interrupted_(interrupted) {}

    // Counts one value; every interval values, whether to stop.
    bool after_value() {
        if (--left_ != 0) return false;
        left_ = interval;
        return asked();
    }

    // Whether to stop, asked now: after a piece of work much larger than a
    // value, such as an inflated block.
    bool asked() const { return interrupted_ && interrupted_(); }

private:
    std::function<bool()> const& interrupted_;
    std::uint32_t left_ = interval;
};

// The error of an abandoned read, as the doors recognise it: alone, without
// the file's name.
inline constexpr char const* interrupted_error = "interrupted";

inline FieldReadResult interrupted_read() { return {nullptr, interrupted_error, {}}; }

}  // namespace corvane::formats
