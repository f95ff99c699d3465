/*
 * Chooses the parser for an input by the requested format or the file's extension, reads the bytes
 * and hands them to it. One table of readers drives the choice, the lists of formats in messages
 * and the checks of which format takes which option. A scalar quantity goes through the same path
 * as a field, read as both components, and is then held against the grid of the field it belongs
 * to. Errors carry option marks until read_error_text puts in a caller's names.
 */
#include "formats/read_field.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "field/bounded_read.h"
#include "formats/field_assembly.h"
#include "formats/input_bytes.h"
#include "formats/option_marks.h"
#include "formats/readers.h"

namespace corvane::formats {

namespace {

using Parser = FieldReadResult (*)(std::string_view, std::string const&, ReadOptions const&);

// `options` is a list of entries of option_words, parted by single spaces and matched as whole
// words; an entry spelled otherwise would count as an option not taken.
struct Reader {
    std::string_view format;
    Parser parse;  // null while the format is not built in
    std::string_view description;
    std::string_view options;  // the reading options its parser looks at
};

// One line per format.
constexpr Reader readers[] = {
    {"vec", parse_vec, "vector field .vec", ""},       {"npy", parse_npy, "NumPy .npy", "frames"},
    {"npz", parse_npz, "NumPy .npz", "u v frames"},    {"vtk", parse_vtk_legacy, "legacy VTK", "array"},
    {"vti", parse_vti, "VTK XML image data", "array"}, {"nc", parse_netcdf, "NetCDF", "u v index frames"},
    {"csv", parse_column_text, "column text", "u v"},
};

// `suffix` has its dot and is in lower case, because it is compared with what lower_extension
// returns; `format` must be a key of `readers`, since read_field uses the reader it finds without
// a null check.
struct Extension {
    std::string_view suffix;
    std::string_view format;
};

// The options as the table of readers names them, in the order of ReadOption.
constexpr std::string_view option_words[read_option_count] = {"format", "u", "v", "array", "index", "frames"};

// read_option_mark and read_error_text must use the same letter, or the marks would stay in the
// text shown.
constexpr char read_option_family = 'R';

constexpr Extension extensions[] = {
    {".vec", "vec"}, {".npy", "npy"}, {".npz", "npz"}, {".vtk", "vtk"}, {".vti", "vti"}, {".nc", "nc"},
    {".nc4", "nc"},  {".cdf", "nc"},  {".csv", "csv"}, {".txt", "csv"}, {".dat", "csv"},
};

// Null for an unknown format; otherwise a pointer into the static table, which stays valid.
Reader const* reader_of(std::string_view format) {
    for (Reader const& reader : readers)
        if (reader.format == format) return &reader;
    return nullptr;
}

// Takes the last extension only, so "run.1.VTK" gives ".vtk"; "-" gives an empty string. The cast
// to unsigned char is needed because std::tolower is undefined for negative values other than EOF.
std::string lower_extension(std::string const& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Steps from space to space: for "u v frames" it compares "u", "v" and "frames", so "frame" does
// not match. The clamp to the size makes the last word end where the list does.
bool is_word_of(std::string_view word, std::string_view words) {
    for (std::size_t at = 0; at <= words.size();) {
        std::size_t const end = std::min(words.find(' ', at), words.size());
        if (words.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

// True when the first line that is not blank holds exactly two runs of digits: "128 64" passes,
// while "1.5 2" fails on the point and "0 0 1 0" on its four tokens. A UTF-8 byte order mark is
// skipped first.
bool looks_like_vec(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t const start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos) return false;
    // Without a line end the count is still larger than what remains, so substr takes the rest of
    // the text.
    std::string_view const line = text.substr(start, text.find_first_of("\r\n", start) - start);
    int tokens = 0;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t const end = std::min(line.find_first_of(" \t\v\f", at), line.size());
        std::string_view const token = line.substr(at, end - at);
        if (token.find_first_not_of("0123456789") != std::string_view::npos) return false;
        ++tokens;
        at = std::min(line.find_first_not_of(" \t\v\f", end), line.size());
    }
    return tokens == 2;
}

// Whether `text` begins as a .vec does, with a whole number, or is blank:
// the .vec reader's own message then tells best what is wrong.
bool begins_like_vec(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t const start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos) return true;
    std::size_t const end = std::min(text.find_first_of(" \t\r\n\v\f", start), text.size());
    return text.substr(start, end - start).find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string known_formats() {
    std::string names;
    for (Reader const& reader : readers) {
        if (!names.empty()) names += ' ';
        names += reader.format;
    }
    return names;
}

std::string_view format_description(std::string_view format) {
    Reader const* reader = reader_of(format);
    return reader ? reader->description : std::string_view();
}

// The enum's value is the option's number, so the mark of ReadOption::u is ESC, 'R', '1'.
// Reordering ReadOption means reordering option_words and every array of names indexed by it.
std::string read_option_mark(ReadOption option) { return option_mark(read_option_family, static_cast<int>(option)); }

std::string read_error_text(std::string_view error, ReadOptionNames const& names) {
    return with_option_names(error, read_option_family, names);
}

// An unknown format takes no option. ReadOption::format is in no reader's list, so it gives false
// for every format.
bool format_takes_option(std::string_view format, ReadOption option) {
    Reader const* reader = reader_of(format);
    return reader != nullptr && is_word_of(option_words[static_cast<std::size_t>(option)], reader->options);
}

// In the order of the table: for ReadOption::u this is "npz nc csv".
std::string formats_taking_option(ReadOption option) {
    std::string names;
    for (Reader const& reader : readers) {
        if (!format_takes_option(reader.format, option)) continue;
        if (!names.empty()) names += ' ';
        names += reader.format;
    }
    return names;
}

// An empty name or list, or a negative series index, counts as not given. The first option refused
// is returned: with u_name and series_index both set, "csv" takes the first and so yields
// ReadOption::frames.
std::optional<ReadOption> option_not_taken(ReadOptions const& options, std::string_view format) {
    std::pair<ReadOption, bool> const given[] = {{ReadOption::u, !options.u_name.empty()},
                                                 {ReadOption::v, !options.v_name.empty()},
                                                 {ReadOption::array, !options.array_name.empty()},
                                                 {ReadOption::index, !options.indices.empty()},
                                                 {ReadOption::frames, options.series_index >= 0}};
    for (auto const& [option, is_given] : given)
        if (is_given && !format_takes_option(format, option)) return option;
    return std::nullopt;
}

// A requested format wins over the extension; an unknown one gives an empty string, not a
// fallback.
std::string format_for(std::string const& path, ReadOptions const& options) {
    if (!options.format.empty()) return reader_of(options.format) ? options.format : std::string();
    std::string const extension = lower_extension(path);
    for (Extension const& e : extensions)
        if (e.suffix == extension) return std::string(e.format);
    // Any other name is read as .vec, as it always was.
    return "vec";
}

FieldReadResult read_field(std::string const& path, ReadOptions const& options) {
    std::string const name = path == "-" ? std::string("standard input") : path;
    // This has to come before format_for, whose empty result for an unknown format would leave
    // `reader` null below. After it, the format is a key of the table on every path.
    if (!options.format.empty() && !reader_of(options.format)) {
        FieldReadResult result;
        result.error = "unknown format '" + options.format + "' (known: " + known_formats() + ")";
        return result;
    }
    std::string const format = format_for(path, options);
    Reader const* reader = reader_of(format);
    if (!reader->parse) return read_failure(name, "reading " + format + " files is not built into this program");
    // .vec keeps the classic reading, every message included.
    if (format == "vec") {
        BoundedRead const input = read_bounded(path, input_size_limit(), options.interrupted);
        if (!input) return {nullptr, input.error, {}};
        FieldReadResult read = reader->parse(input.bytes, name, options);
        // Standard input has no extension to go by: what does not even begin
        // as a .vec is some other format, to be named rather than quoted.
        if (!read && path == "-" && options.format.empty() && !begins_like_vec(input.bytes))
            read.error = "standard input is not a .vec field: name its format with " +
                         read_option_mark(ReadOption::format) + " NAME (" + known_formats() + ")";
        return read;
    }
    InputBytes const input(path, options.interrupted);
    if (!input) return {nullptr, input.error(), {}};
    // .txt and .dat hold .vec fields too: a first line of two whole numbers
    // is a .vec header, never a row of x y u v or a header naming columns.
    if (format == "csv" && options.format.empty() && lower_extension(path) != ".csv" && looks_like_vec(input.bytes()))
        reader = reader_of("vec");
    // NetCDF has an entry point of its own that also takes the input's descriptor, which the
    // common Parser signature has no place for.
    if (reader->parse == parse_netcdf) return parse_netcdf_file(input.bytes(), input.descriptor(), name, options);
    return reader->parse(input.bytes(), name, options);
}

// The long name is preferred to the name, and units are put in parentheses: name "u" with units
// "m/s" gives "u (m/s)". A name alone gives text only when with_bare_name is set, and units
// without any name give none.
std::string QuantityLabel::text(bool with_bare_name) const {
    std::string const& title = long_name.empty() ? name : long_name;
    if (title.empty() || (!with_bare_name && long_name.empty() && units.empty())) return {};
    return units.empty() ? title : title + " (" + units + ")";
}

// Must agree with the readers that list "u v" in the table, because read_named_scalar passes the
// quantity through u_name and v_name.
std::string formats_with_named_scalars() { return "npz nc csv"; }

// Fills either `error` or the values and label. The parameter option_mark hides the function of
// that name, so the marks made here come from read_option_mark.
ScalarReadResult read_named_scalar(std::string const& path, ReadOptions const& options, std::string const& quantity,
                                   RegularGridField const& field, std::string const& option_mark) {
    ScalarReadResult result;
    std::string const name = path == "-" ? std::string("standard input") : "'" + path + "'";
    std::string const what = option_mark + " " + quantity + ": ";
    if (path == "-") {
        result.error = what + "standard input is read once, for the field; name a file to read a quantity from";
        return result;
    }
    std::string const format = format_for(path, options);
    if (!is_word_of(format, formats_with_named_scalars())) {
        result.error = what + name + " is read as " + std::string(format_description(format)) +
                       ", which has no named scalars (they are read from " + formats_with_named_scalars() + ")";
        return result;
    }
    // The reader of the field reads the scalar as both components of a
    // field of its own, with every check and message of theirs; the options
    // that name u and v are then the one that named the quantity.
    ReadOptions scalar_options = options;
    // The other options are kept as given, so the format, the indices and the frame of a series
    // apply to the scalar too.
    scalar_options.u_name = scalar_options.v_name = quantity;
    FieldReadResult read = read_field(path, scalar_options);
    if (!read) {
        // Indexed by ReadOption: u and v both become the option that named the quantity, and the
        // others are replaced by their own marks, left for the caller to name. `names` only views
        // these strings, so `marks` must outlive its use.
        std::string const marks[read_option_count] = {read_option_mark(ReadOption::format),
                                                      option_mark,
                                                      option_mark,
                                                      read_option_mark(ReadOption::array),
                                                      read_option_mark(ReadOption::index),
                                                      read_option_mark(ReadOption::frames)};
        ReadOptionNames names;
        for (std::size_t k = 0; k < names.size(); ++k) names[k] = marks[k];
        result.error = what + read_error_text(read.error, names);
        return result;
    }
    RegularGridField const& scalar = *read.field;
    auto const grid_text = [](RegularGridField const& f) {
        return std::to_string(f.y_samples()) + " x " + std::to_string(f.x_samples());
    };
    DataFrame const& a = scalar.frame();
    DataFrame const& b = field.frame();
    // The comparison is exact, without a tolerance, and a scalar without coordinates does not
    // match a field that has them.
    bool const same_frame = scalar.has_frame() == field.has_frame() && a.origin_x == b.origin_x &&
                            a.origin_y == b.origin_y && a.spacing_x == b.spacing_x && a.spacing_y == b.spacing_y;
    if (scalar.x_samples() != field.x_samples() || scalar.y_samples() != field.y_samples() || !same_frame) {
        result.error = what + path + ": '" + quantity + "' lies on a grid of " + grid_text(scalar) + " nodes" +
                       (same_frame ? "" : " at other coordinates") + ", the field on one of " + grid_text(field);
        return result;
    }
    result.values.reserve(scalar.samples().size());
    // Both components were read from the same array, so x alone is the scalar, in the order of the
    // field's samples.
    for (Vector2 const v : scalar.samples()) result.values.push_back(v.x);
    result.label = read.description.u;
    // A reader that gives no name leaves the label to the name asked for.
    if (result.label.name.empty()) result.label.name = quantity;
    return result;
}

}  // namespace corvane::formats
