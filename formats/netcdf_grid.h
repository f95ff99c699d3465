#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
    std::vector<Vector2> samples;  // samples[j * nx + i], row 0 the lowest y; a missing value is NaN (or in a room)
    std::int32_t nx = 0, ny = 0;
    DataFrame frame;
    FieldDescription description;             // the coordinate variables' and u's names and attributes
    std::size_t series_length = 0;            // the entries of the series' dimension, when a frame of one was read
    std::optional<double> series_coordinate;  // the frame's value of the dimension's coordinate variable
    std::string error;                        // "name: problem" when the file is refused
};

// Where the samples go when not into NetcdfGrid::samples. The reader program
// writes them straight into the memory it shares with its caller, and says
// as it goes how many of the first are final, so that the caller can take
// them while the rest are read.
struct SampleRoom {
    std::function<Vector2*(std::size_t count)> take;  // room for `count` samples, or null when there is none
    std::function<void(std::size_t count)> filled;    // the first `count` samples are final
};

NetcdfGrid read_netcdf_grid(std::string_view bytes, std::string const& name, ReadOptions const& options,
                            SampleRoom const& room = {});

// The field of a grid that was read, with the checks every reader's field
// passes (finite samples, a finite frame, not every node masked).
FieldReadResult finish_netcdf_read(NetcdfGrid grid, std::string const& name);

// Whether the bytes begin as a classic NetCDF file (classic, 64-bit offset or
// CDF-5), the kind the reader walks itself before the library reads it.
bool is_classic_netcdf(std::string_view bytes);

}  // namespace corvane::formats::detail
