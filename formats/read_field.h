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
    std::string series_dimension = {};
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

// What a file says of a quantity, for the labels of figures: its name, and
// where the file has them (NetCDF's attributes) its long_name and units.
struct QuantityLabel {
    std::string name, long_name, units;
    // "long_name (units)", the name standing in for a missing long_name; ""
    // when the file says nothing but the name and `with_bare_name` is false.
    std::string text(bool with_bare_name = true) const;
};

// The field's coordinates and its u component as the file describes them.
struct FieldDescription {
    QuantityLabel x, y, u;
    QuantityLabel time;  // the series' dimension, when a frame of a NetCDF series was read
};

struct FieldReadResult {
    std::unique_ptr<RegularGridField> field;
    std::string error;                  // names the file and what is wrong; options by their marks
    std::string format;                 // the format that was read, e.g. "npy"
    FieldDescription description = {};  // empty where the format or the file says nothing
    std::size_t series_length = 0;      // the frames of the series, when a frame of one was read
    // The frame's coordinate on the series' dimension (description.time
    // gives its name and units), where the file has one.
    std::optional<double> series_coordinate = {};
    explicit operator bool() const { return field != nullptr; }
};

// Reads `path` ("-" is standard input). A name whose extension is none of
// the formats' is read as .vec, as are .txt and .dat files whose first line
// is a .vec header (two whole numbers).
FieldReadResult read_field(std::string const& path, ReadOptions const& options = {});

// A scalar quantity of the file on the field's grid: a NetCDF variable on
// the grid's dimensions (the same --index choices applied), an .npz member
// of u's shape, or a column of column text. `values` are in the samples'
// order, NaN where the scalar is missing or the field is masked; `error`
// names the file, the quantity and what is wrong (missing, another grid, a
// format that has no named scalars), the reading options that would name it
// by `option_mark` (the option the quantity was asked for with).
struct ScalarReadResult {
    std::vector<double> values;
    QuantityLabel label;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
ScalarReadResult read_named_scalar(std::string const& path, ReadOptions const& options, std::string const& quantity,
                                   RegularGridField const& field, std::string const& option_mark);

// The formats read_named_scalar reads, "npz nc csv".
std::string formats_with_named_scalars();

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
