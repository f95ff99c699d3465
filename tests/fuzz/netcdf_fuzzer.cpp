// Arbitrary bytes as a classic NetCDF file, read with the
// velocity found by the reader's own rules and with --index time=1 (the
// seeds have a time dimension). The reader must never crash; what it
// returns must be whole and consistent.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_field_check.h"
#include "formats/readers.h"

// NetCDF-4 files are HDF5 files, parsed by the HDF5 library, which does not
// survive hostile bytes (it leaks, and loops for ever on some damaged
// heaps); that is outside this program, so inputs HDF5 would take (its
// signature anywhere, as it also looks past a user block) are skipped.
// Classic files are read by the NetCDF library after the reader's own
// header walk, and that is what this target searches.
namespace {
bool hdf5_signature(std::string_view bytes) { return bytes.find("\x89HDF\r\n\x1a\n") != std::string_view::npos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    if (hdf5_signature(bytes)) return 0;
    std::string const name = "fuzz.nc";
    corvane::formats::ReadOptions options;
    corvane::fuzzing::check_read(corvane::formats::parse_netcdf(bytes, name, options), name);
    options.indices = {{"time", 1}};
    corvane::fuzzing::check_read(corvane::formats::parse_netcdf(bytes, name, options), name);
    return 0;
}
