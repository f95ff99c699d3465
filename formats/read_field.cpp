#include "formats/read_field.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "field/bounded_read.h"
#include "formats/field_assembly.h"
#include "formats/readers.h"

namespace corvane::formats {

namespace {

using Parser = FieldReadResult (*)(std::string_view, std::string const&, ReadOptions const&);

struct Reader {
    std::string_view format;
    Parser parse;  // null while the format is not built in
};

// One line per format.
constexpr Reader readers[] = {
    {"vec", parse_vec},
    {"npy", parse_npy},
    {"npz", nullptr},
    {"vtk", nullptr},
    {"vti", nullptr},
    {"nc", nullptr},
    {"csv", nullptr},
};

struct Extension {
    std::string_view suffix;
    std::string_view format;
};

constexpr Extension extensions[] = {
    {".vec", "vec"}, {".npy", "npy"}, {".npz", "npz"}, {".vtk", "vtk"}, {".vti", "vti"}, {".nc", "nc"},
    {".nc4", "nc"},  {".cdf", "nc"},  {".csv", "csv"}, {".txt", "csv"}, {".dat", "csv"},
};

Reader const* reader_of(std::string_view format) {
    for (Reader const& reader : readers)
        if (reader.format == format) return &reader;
    return nullptr;
}

std::string lower_extension(std::string const& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

std::string known_formats() {
    std::string names;
    for (Reader const& reader : readers) {
        if (!names.empty()) names += ' ';
        names += reader.format;
    }
    return names;
}

std::string format_for(std::string const& path, ReadOptions const& options) {
    if (!options.format.empty()) return reader_of(options.format) ? options.format : std::string();
    std::string const extension = lower_extension(path);
    for (Extension const& e : extensions)
        if (e.suffix == extension) return std::string(e.format);
    return {};
}

FieldReadResult read_field(std::string const& path, ReadOptions const& options) {
    std::string const name = path == "-" ? std::string("standard input") : path;
    if (!options.format.empty() && !reader_of(options.format)) {
        FieldReadResult result;
        result.error = "unknown format '" + options.format + "' (known: " + known_formats() + ")";
        return result;
    }
    std::string const format = format_for(path, options);
    if (format.empty()) {
        FieldReadResult result;
        result.error = path == "-" ? std::string("standard input needs a format: give one of ") + known_formats()
                                   : name + ": the extension does not tell the format; give one of " + known_formats();
        return result;
    }
    Reader const& reader = *reader_of(format);
    if (!reader.parse) return read_failure(name, "reading " + format + " files is not built into this program");
    BoundedRead const input = read_bounded(path);
    if (!input) {
        FieldReadResult result;
        result.error = input.error;
        return result;
    }
    return reader.parse(input.bytes, name, options);
}

} // namespace corvane::formats
