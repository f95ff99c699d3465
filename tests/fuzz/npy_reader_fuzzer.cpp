// Feeds arbitrary bytes as a .npy file to the reader: it must never crash, and what it
// returns must keep the properties of data_field_check.h, read as a single
// field and as the second frame of a series.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data_field_check.h"
#include "formats/readers.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const name = "fuzzed";
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    corvane::fuzzing::check_read(corvane::formats::parse_npy(bytes, name, {}), name);
    corvane::formats::ReadOptions frame;
    frame.series_index = 1;
    corvane::formats::FieldReadResult const second = corvane::formats::parse_npy(bytes, name, frame);
    corvane::fuzzing::check_read(second, name);
    CORVANE_FUZZ_CHECK(!second || second.series_length >= 2, "frame 1 of a series of %zu", second.series_length);
    return 0;
}
