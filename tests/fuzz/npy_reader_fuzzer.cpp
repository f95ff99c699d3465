// Feeds arbitrary bytes as a .npy file to the reader: it must never crash, and what it
// returns must keep the properties of data_field_check.h.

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
    return 0;
}
