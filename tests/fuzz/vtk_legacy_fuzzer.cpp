// Arbitrary bytes as a legacy .vtk file, read for its first vector array
// and, by name, for the array "wind" (a FIELD array in the seeds). The
// reader must never crash; what it returns must be whole and consistent.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_field_check.h"
#include "formats/readers.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::string const name = "fuzz.vtk";
    corvane::formats::ReadOptions options;
    corvane::fuzzing::check_read(corvane::formats::parse_vtk_legacy(bytes, name, options), name);
    options.array_name = "wind";
    corvane::fuzzing::check_read(corvane::formats::parse_vtk_legacy(bytes, name, options), name);
    return 0;
}
