#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// One NumPy array in the .npy layout (a whole .npy file, or one member of an
// .npz archive): the header is checked and the data located, not copied.

namespace corvane::formats {

// The element types read: floats and integers of any size NumPy writes, in
// either byte order, and booleans (for masks). Integers convert to double
// exactly up to 2^53.
struct NpyDtype {
    char kind = 'f';         // 'f' float, 'i' signed, 'u' unsigned integer, 'b' boolean
    std::uint32_t size = 8;  // bytes per element
    bool big_endian = false;
    std::string descr;  // as written, for messages
};

struct NpyArray {
    NpyDtype dtype;
    bool fortran_order = false;
    std::vector<std::uint64_t> shape;
    std::uint64_t element_count = 0;
    std::string_view data;  // exactly element_count * dtype.size bytes
};

struct NpyParse {
    NpyArray array;
    std::string error;            // without a file name
    std::size_t data_offset = 0;  // where the data start
};

// The header and the data, which must all be in `bytes`.
NpyParse parse_npy_array(std::string_view bytes);

// The header alone, which must all be in `bytes`; array.data stays empty.
NpyParse parse_npy_header(std::string_view bytes);

// The length of the magic, version and header that start `bytes`, once
// enough of them is there to tell (10 or 12 bytes); 0 before.
std::size_t npy_preamble_length(std::string_view bytes);

// "(3, 4, 2)", as NumPy prints a shape.
std::string shape_text(std::vector<std::uint64_t> const& shape);

// Reads element `index` (in storage order) of one dtype as a double. The
// readers pick the loader once per array (with_loader) and run their loop
// with it, so the inner loop has no branch on the type.
template <class T, bool Swap>
struct ElementLoader {
    char const* base;
    double operator()(std::uint64_t index) const {
        T value;
        if constexpr (Swap) {
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, base + index * sizeof(T), sizeof(T));
            for (std::size_t k = 0; k < sizeof(T) / 2; ++k) std::swap(raw[k], raw[sizeof(T) - 1 - k]);
            std::memcpy(&value, raw, sizeof(T));
        } else {
            std::memcpy(&value, base + index * sizeof(T), sizeof(T));
        }
        return static_cast<double>(value);
    }
};

template <class T, class F>
auto with_ordered_loader(NpyArray const& array, F&& f) {
    bool const swap = array.dtype.big_endian != (std::endian::native == std::endian::big);
    if (swap) return f(ElementLoader<T, true>{array.data.data()});
    return f(ElementLoader<T, false>{array.data.data()});
}

// Calls f(loader) with the loader for the array's dtype (every dtype that
// parse_npy_array accepts has one).
template <class F>
auto with_loader(NpyArray const& array, F&& f) {
    NpyDtype const& d = array.dtype;
    if (d.kind == 'f') {
        if (d.size == 4) return with_ordered_loader<float>(array, f);
        return with_ordered_loader<double>(array, f);
    }
    if (d.kind == 'i') {
        if (d.size == 1) return with_ordered_loader<std::int8_t>(array, f);
        if (d.size == 2) return with_ordered_loader<std::int16_t>(array, f);
        if (d.size == 4) return with_ordered_loader<std::int32_t>(array, f);
        return with_ordered_loader<std::int64_t>(array, f);
    }
    if (d.size == 1) return with_ordered_loader<std::uint8_t>(array, f);  // 'u' and 'b'
    if (d.size == 2) return with_ordered_loader<std::uint16_t>(array, f);
    if (d.size == 4) return with_ordered_loader<std::uint32_t>(array, f);
    return with_ordered_loader<std::uint64_t>(array, f);
}

}  // namespace corvane::formats
