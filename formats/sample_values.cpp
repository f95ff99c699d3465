/*
 * Turns array bytes and text tokens into the doubles that samples are made of. For binary data,
 * feed cuts the incoming bytes into whole tuples and convert picks the element type once per run,
 * leaving the loading, swapping and widening to the templates. Between calls the decoder keeps the
 * bytes of a split tuple and a count of finished ones, so pieces must be fed in stream order. For
 * text, parse_number reads a token and round_to_type narrows it to the array's precision.
 */
#include "formats/sample_values.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "formats/field_assembly.h"
#include <utility>

namespace corvane::formats::detail {

namespace {

// The value is copied out with memcpy because p need not be aligned for T. Swapping is done on the
// integer bits, so a value in the wrong byte order is never held as a float.
template <typename T>
T load(char const* p, bool swap) {
    if constexpr (sizeof(T) == 1) {
        T value;
        std::memcpy(&value, p, 1);
        return value;
    } else {
        using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                        std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
        Bits bits;
        std::memcpy(&bits, p, sizeof bits);
        if (swap) {
            if constexpr (sizeof(T) == 2) bits = __builtin_bswap16(bits);
            else if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
            else bits = __builtin_bswap64(bits);
        }
        return std::bit_cast<T>(bits);
    }
}

// One loop per element type and byte order, so that the inner loop has no
// branch on either; the component count is a template argument in the
// common cases for the same reason.
template <typename T, int Components>
void convert_tuples(char const* p, std::size_t count, int components, bool swap, std::vector<Vector2>& out) {
    // Components is 0 when the count is known only at run time. Either way it must be at least 2,
    // since the loops read a second value: with three floats they read 8 bytes and step 12.
    int const stride = Components > 0 ? Components : components;
    std::size_t const tuple = static_cast<std::size_t>(stride) * sizeof(T);
    if (swap) {
        for (std::size_t k = 0; k < count; ++k, p += tuple)
            out.emplace_back(static_cast<double>(load<T>(p, true)), static_cast<double>(load<T>(p + sizeof(T), true)));
    } else {
        for (std::size_t k = 0; k < count; ++k, p += tuple)
            out.emplace_back(static_cast<double>(load<T>(p, false)),
                             static_cast<double>(load<T>(p + sizeof(T), false)));
    }
}

template <typename T>
void convert_typed(char const* p, std::size_t count, int components, bool swap, std::vector<Vector2>& out) {
    if (components == 3) convert_tuples<T, 3>(p, count, components, swap, out);
    else if (components == 2) convert_tuples<T, 2>(p, count, components, swap, out);
    else convert_tuples<T, 0>(p, count, components, swap, out);
}

}  // namespace

std::size_t value_size(ValueType type) {
    switch (type) {
    case ValueType::int8:
    case ValueType::uint8: return 1;
    case ValueType::int16:
    case ValueType::uint16: return 2;
    case ValueType::int32:
    case ValueType::uint32:
    case ValueType::float32: return 4;
    case ValueType::int64:
    case ValueType::uint64:
    case ValueType::float64: return 8;
    }
    return 8;
}

// Only float32 narrows: the text 0.1 becomes about 0.1000000015, the double that load gives from a
// stored float.
double round_to_type(ValueType type, double value) {
    return type == ValueType::float32 ? static_cast<double>(static_cast<float>(value)) : value;
}

std::vector<Vector2> sample_storage(std::size_t n) {
    std::vector<Vector2> samples;
    samples.reserve(n);
    // The advice needs the address of the reserved buffer, so it comes after reserve; returning
    // the vector keeps that same buffer.
    advise_huge_pages(samples.data(), n * sizeof(Vector2));
    return samples;
}

// Bytes are swapped only when the data's order differs from the host's. The decoder keeps a
// reference to out, which must outlive it, and a tuple must fit partial_: three float64 values
// take 24 of its 32 bytes.
TupleDecoder::TupleDecoder(ValueType type, int components, bool big_endian, std::vector<Vector2>& out,
                           std::size_t tuples)
    : type_(type),
      components_(components),
      swap_(big_endian != (std::endian::native == std::endian::big)),
      tuple_bytes_(static_cast<std::size_t>(components) * value_size(type)),
      out_(out),
      tuples_(tuples) {}

void TupleDecoder::convert(char const* bytes, std::size_t count) {
    std::vector<Vector2>& out = out_;
    switch (type_) {
    case ValueType::int8: convert_typed<std::int8_t>(bytes, count, components_, swap_, out); break;
    case ValueType::uint8: convert_typed<std::uint8_t>(bytes, count, components_, swap_, out); break;
    case ValueType::int16: convert_typed<std::int16_t>(bytes, count, components_, swap_, out); break;
    case ValueType::uint16: convert_typed<std::uint16_t>(bytes, count, components_, swap_, out); break;
    case ValueType::int32: convert_typed<std::int32_t>(bytes, count, components_, swap_, out); break;
    case ValueType::uint32: convert_typed<std::uint32_t>(bytes, count, components_, swap_, out); break;
    case ValueType::int64: convert_typed<std::int64_t>(bytes, count, components_, swap_, out); break;
    case ValueType::uint64: convert_typed<std::uint64_t>(bytes, count, components_, swap_, out); break;
    case ValueType::float32: convert_typed<float>(bytes, count, components_, swap_, out); break;
    case ValueType::float64: convert_typed<double>(bytes, count, components_, swap_, out); break;
    }
    done_ += count;
}

std::size_t TupleDecoder::feed(char const* bytes, std::size_t size) {
    // Completes the tuple left over from the last piece. With 12-byte tuples and pieces of 20
    // bytes, the first call keeps 8 bytes; the second takes 4 to finish that tuple, converts one
    // more and keeps 4.
    if (partial_size_ > 0 && done_ < tuples_) {
        std::size_t const take = std::min(size, tuple_bytes_ - partial_size_);
        std::memcpy(partial_ + partial_size_, bytes, take);
        partial_size_ += take;
        bytes += take;
        size -= take;
        if (partial_size_ < tuple_bytes_) return 0;
        convert(partial_, 1);
        partial_size_ = 0;
    }
    // The cap at the tuples still missing keeps done_ from passing tuples_ and out from growing
    // beyond its reserved room.
    std::size_t const whole = std::min(size / tuple_bytes_, tuples_ - done_);
    convert(bytes, whole);
    bytes += whole * tuple_bytes_;
    size -= whole * tuple_bytes_;
    if (done_ == tuples_) return size;
    // Tuples are still missing here, so the cap did not apply and what is left is shorter than one
    // tuple; it fits partial_.
    std::memcpy(partial_, bytes, size);
    partial_size_ = size;
    return 0;
}

std::optional<double> parse_number(std::string_view token) {
    char const* first = token.data();
    char const* const last = first + token.size();
    // from_chars takes no leading plus sign; printf-style writers may give one.
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    auto const [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) {
        // Out of range for a double: a huge value is refused as infinite
        // later, a tiny one reads as zero, as strtod gives them.
        if (error == std::errc::result_out_of_range && end == last) {
            // strtod needs a terminated string, which a view into the text is not, hence the copy.
            return std::strtod(std::string(first, last).c_str(), nullptr);
        }
        return std::nullopt;
    }
    return value;
}

}  // namespace corvane::formats::detail
