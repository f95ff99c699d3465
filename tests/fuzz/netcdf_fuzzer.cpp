// Arbitrary bytes as a NetCDF file (classic or NetCDF-4), read with the
// velocity found by the reader's own rules and with --index time=1 (the
// seeds have a time dimension). The reader must never crash; what it
// returns must be whole and consistent.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "field_result_check.h"
#include "formats/readers.h"

// HDF5, under NetCDF-4, leaks a few hundred bytes on some of the damaged
// files it refuses; that is the library's, not the reader's, so the leak
// checker leaves the two libraries alone. Everything else is still checked.
extern "C" char const* __lsan_default_suppressions() { return "leak:libhdf5_serial.so\nleak:libnetcdf.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::string const name = "fuzz.nc";
    corvane::formats::ReadOptions options;
    check_field_result(corvane::formats::parse_netcdf(bytes, name, options), name);
    options.indices = {{"time", 1}};
    check_field_result(corvane::formats::parse_netcdf(bytes, name, options), name);
    return 0;
}
