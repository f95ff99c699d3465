#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field/regular_grid_field.h"

// Reading a vector field from the files users have: .vec, NumPy (.npy,
// .npz), VTK (.vtk, .vti), NetCDF (.nc) and columns of x y u v (.csv, .txt,
// .dat). The format follows the file's extension unless one is named; the
// content is checked, never trusted, and every refusal names the file and
// the place in it.

namespace corvane::formats {

struct ReadOptions {
    std::string format;                                 // "" = from the extension; else vec npy npz vtk vti nc csv
    std::string u_name, v_name;                         // the u and v arrays, variables or columns
    std::string array_name;                             // the VTK vector array
    std::vector<std::pair<std::string, long>> indices;  // NetCDF: the index chosen on other dimensions
    // Asked now and then during a long read; true abandons the read.
    std::function<bool()> interrupted;
};

struct FieldReadResult {
    std::unique_ptr<RegularGridField> field;
    std::string error;   // names the file and what is wrong
    std::string format;  // the format that was read, e.g. "npy"
    explicit operator bool() const { return field != nullptr; }
};

// Reads `path` ("-" is standard input). A name whose extension is none of
// the formats' is read as .vec, as are .txt and .dat files whose first line
// is a .vec header (two whole numbers).
FieldReadResult read_field(std::string const& path, ReadOptions const& options = {});

// The format read_field would use for `path` with `options` from the names
// alone: a name of known_formats(), or "" for an unknown options.format.
std::string format_for(std::string const& path, ReadOptions const& options);

// "vec npy npz vtk vti nc csv", for messages and help texts.
std::string known_formats();

// A format's name for people, e.g. "NumPy .npy" for "npy"; "" for a name
// not of known_formats().
std::string_view format_description(std::string_view format);

}  // namespace corvane::formats
