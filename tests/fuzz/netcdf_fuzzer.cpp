// Arbitrary bytes as a NetCDF file, read with the velocity found by the
// reader's own rules, with --index time=1 (the seeds have a time
// dimension) and as frame 1 of the series along time. The reader must never crash; what it returns must be whole and
// consistent.
//
// Classic files are read here, by the reader's own header walk and then the
// NetCDF library. Everything else (NetCDF-4, that is HDF5, and whatever the
// library might take for it) goes to the reader program in a child process,
// as in the programs: the HDF5 library's crashes and endless loops on
// damaged files end there as refusals, and this target searches the
// exchange with the child and the checks of what comes back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "data_field_check.h"
#include "formats/netcdf4_process.h"
#include "formats/readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (corvane::formats::detail::netcdf4_reader_path().empty()) {
        std::fprintf(stderr, "netcdf_fuzzer: the NetCDF-4 reader program is not built\n");
        std::abort();
    }
    // A damaged file on which the library loops costs this long per input.
    setenv("CORVANE_NETCDF4_SECONDS", "1", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::string const name = "fuzz.nc";
    corvane::formats::ReadOptions options;
    corvane::fuzzing::check_read(corvane::formats::parse_netcdf(bytes, name, options), name);
    options.indices = {{"time", 1}};
    corvane::fuzzing::check_read(corvane::formats::parse_netcdf(bytes, name, options), name);
    corvane::formats::ReadOptions frame;
    frame.series_dimension = "time";
    frame.series_index = 1;
    corvane::formats::FieldReadResult const second = corvane::formats::parse_netcdf(bytes, name, frame);
    corvane::fuzzing::check_read(second, name);
    CORVANE_FUZZ_CHECK(!second || second.series_length >= 2, "frame 1 of a series of %zu", second.series_length);
    return 0;
}
