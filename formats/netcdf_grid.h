#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"

// The NetCDF reader's work through the NetCDF library: the grid's samples
// and frame, before they become a field. A NetCDF-4 file is read so in a
// process of its own (formats/netcdf4_process.h), which hands this back.

namespace corvane::formats::detail {

struct NetcdfGrid {
    std::vector<Vector2> samples;  // samples[j * nx + i], row 0 the lowest y; a missing value is NaN
    std::int32_t nx = 0, ny = 0;
    DataFrame frame;
    std::string error;  // "name: problem" when the file is refused
};

NetcdfGrid read_netcdf_grid(std::string_view bytes, std::string const& name, ReadOptions const& options);

// The field of a grid that was read, with the checks every reader's field
// passes (finite samples, a finite frame, not every node masked).
FieldReadResult finish_netcdf_read(NetcdfGrid grid, std::string const& name);

// Whether the bytes begin as a classic NetCDF file (classic, 64-bit offset or
// CDF-5), the kind the reader walks itself before the library reads it.
bool is_classic_netcdf(std::string_view bytes);

}  // namespace corvane::formats::detail
