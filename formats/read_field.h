#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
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
    // One frame of a time series: the index along the series' axis, the
    // leading axis of a stacked .npy (nt, ny, nx, 2) or .npz (u, v of shape
    // (nt, ny, nx)), or the NetCDF dimension series_dimension. -1 reads a
    // single field, as always.
    long series_index = -1;
    std::string series_dimension;
    // Asked now and then during a long read; true abandons the read.
    std::function<bool()> interrupted = {};
};

// The reading options by identity. A reader's message that names one holds
// its read_option_mark where the name goes (formats/option_marks.h); the
// door that shows the message words it with its own names, by
// read_error_text.
enum class ReadOption { format, u, v, array, index, frames };
inline constexpr std::size_t read_option_count = 6;
// The name of each option, in the order of ReadOption.
using ReadOptionNames = std::array<std::string_view, read_option_count>;

std::string read_option_mark(ReadOption option);
std::string read_error_text(std::string_view error, ReadOptionNames const& names);

struct FieldReadResult {
    std::unique_ptr<RegularGridField> field;
    std::string error;   // names the file and what is wrong; options by their marks
    std::string format;  // the format that was read, e.g. "npy"
    std::size_t series_length = 0;  // the frames of the series, when a frame of one was read
    explicit operator bool() const { return field != nullptr; }
};

// Reads `path` ("-" is standard input). A name whose extension is none of
// the formats' is read as .vec, as are .txt and .dat files whose first line
// is a .vec header (two whole numbers).
FieldReadResult read_field(std::string const& path, ReadOptions const& options = {});

// The format read_field would use for `path` with `options` from the names
// alone: a name of known_formats(), or "" for an unknown options.format.
std::string format_for(std::string const& path, ReadOptions const& options);

// Which reading options apply to which format, for every door alike.
// Whether `format` (a name of known_formats()) reads `option`:
bool format_takes_option(std::string_view format, ReadOption option);

// The formats that read `option`, e.g. "npz nc csv" for ReadOption::u.
std::string formats_taking_option(ReadOption option);

// The first option given in `options` that `format` does not read: one that
// would be ignored without a word.
std::optional<ReadOption> option_not_taken(ReadOptions const& options, std::string_view format);

// "vec npy npz vtk vti nc csv", for messages and help texts.
std::string known_formats();

// A format's name for people, e.g. "NumPy .npy" for "npy"; "" for a name
// not of known_formats().
std::string_view format_description(std::string_view format);

}  // namespace corvane::formats
