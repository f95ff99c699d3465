#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field/regular_grid_field.h"

// Pieces shared by the VTK readers: the numeric types of their arrays and
// the decoding of raw tuples into samples.

namespace corvane::formats::detail {

// The numeric element types the readers accept. Integer arrays are
// converted to double exactly (64-bit ones round to the nearest double).
enum class ValueType { int8, uint8, int16, uint16, int32, uint32, int64, uint64, float32, float64 };

std::size_t value_size(ValueType type);

// Rounds a value parsed from text to what an array of that type holds, so
// that an ASCII file reads like the binary one of the same data.
double round_to_type(ValueType type, double value);

// An empty vector with room for n samples, in huge pages where the system
// gives them (as sample_buffer, but unfilled: the decoders append).
std::vector<Vector2> sample_storage(std::size_t n);

// Turns a stream of raw tuples (`components` values of `type` each, in the
// given byte order) into samples: the first two components of each tuple,
// the rest ignored, appended to `out` (which has room for them all). The
// bytes may arrive in pieces of any size, as decompressed blocks do, which
// need not end on a tuple.
class TupleDecoder {
public:
    TupleDecoder(ValueType type, int components, bool big_endian, std::vector<Vector2>& out, std::size_t tuples);

    // Takes the next bytes; returns how many of them were beyond the last
    // tuple (and were ignored).
    std::size_t feed(char const* bytes, std::size_t size);
    std::size_t tuples_done() const { return done_; }
    bool complete() const { return done_ == tuples_; }

private:
    void convert(char const* bytes, std::size_t count);

    ValueType type_;
    int components_;
    bool swap_;
    std::size_t tuple_bytes_;
    std::vector<Vector2>& out_;
    std::size_t tuples_;
    std::size_t done_ = 0;
    char partial_[32];  // a tuple split between two pieces (at most 4 values of 8 bytes)
    std::size_t partial_size_ = 0;
};

// Parses one number of a text array; from_chars also takes nan and inf,
// which VTK writes for missing values.
std::optional<double> parse_number(std::string_view token);

}  // namespace corvane::formats::detail
