#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_interruption.h"
#include "formats/sample_values.h"

// The data of one VTK XML DataArray, in the encodings VTK's XML writers use:
//
//   ascii      numbers separated by white space
//   binary     base64 text in the element; appended: bytes after the '_' of
//              <AppendedData>, raw or base64, at the array's offset
//
// A binary payload starts with a header of UInt32 or UInt64 words (the
// file's header_type, in its byte order):
//   uncompressed   [byte count] then the bytes; base64 encodes both as one run
//   zlib           [blocks, block size, last block size (0 = full), compressed
//                  size of each block] then the blocks; base64 encodes the
//                  header as a run of its own, then the blocks
//
// Each decoder checks the sizes the payload declares against what it holds
// before it allocates, then fills `samples` with `tuples` samples; or it
// returns the problem (without the file's name). It never reads past the
// payload it is given. `interruption` is asked every so many tuples or
// inflated blocks; interrupted_error is the problem once it said to stop.

namespace corvane::formats::detail {

struct ArrayLayout {
    ValueType type;
    int components;  // 2 to 4
    std::size_t tuples;
};

struct BinaryEncoding {
    bool big_endian = false;
    bool header64 = false;  // header_type="UInt64"
    bool zlib = false;      // compressor="vtkZLibDataCompressor"
    bool base64 = true;     // inline binary, or appended with encoding="base64"
};

std::string decode_ascii_array(std::string_view text, ArrayLayout const& layout, ReadInterruption interruption,
                               std::vector<Vector2>& samples);

std::string decode_binary_array(std::string_view payload, BinaryEncoding const& encoding, ArrayLayout const& layout,
                                ReadInterruption const& interruption, std::vector<Vector2>& samples);

}  // namespace corvane::formats::detail
