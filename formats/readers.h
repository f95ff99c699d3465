#pragma once

#include <string>
#include <string_view>

#include "formats/read_field.h"

// One parser per format, all of one shape: the whole input in memory, the
// name to put in messages (the path, or "standard input") and the options.
// None throws for bad content; each sets the result's format on success.

namespace corvane::formats {

FieldReadResult parse_vec(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_npy(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_npz(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_column_text(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_vtk_legacy(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_vti(std::string_view bytes, std::string const& name, ReadOptions const& options);
FieldReadResult parse_netcdf(std::string_view bytes, std::string const& name, ReadOptions const& options);
// parse_netcdf on bytes mapped from the open regular file `descriptor` (-1:
// none), which the NetCDF-4 reader process is handed instead of a copy.
FieldReadResult parse_netcdf_file(std::string_view bytes, int descriptor, std::string const& name,
                                  ReadOptions const& options);

}  // namespace corvane::formats
