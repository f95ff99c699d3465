#pragma once

// The fields of every data format in tests/data/formats, written with the
// formats' own tools (tools/write_format_fixtures.py and
// tools/write_vtk_netcdf_fixtures.py). The build sets
// CORVANE_FORMATS_DATA_DIR (the corvane_test_support target).

#include <string>

namespace corvane::testing {

inline std::string data_file(std::string const& name) { return std::string(CORVANE_FORMATS_DATA_DIR) + "/" + name; }

}  // namespace corvane::testing
