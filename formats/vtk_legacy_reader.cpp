// The legacy VTK format, as vtkStructuredPointsWriter writes it:
//
//   # vtk DataFile Version 5.1          version line
//   vtk output                          title
//   ASCII | BINARY
//   DATASET STRUCTURED_POINTS
//   DIMENSIONS nx ny nz                 SPACING, ORIGIN (or ASPECT_RATIO) in any order
//   POINT_DATA n                        then attributes: SCALARS, VECTORS, FIELD, ...
//   VECTORS name type
//   values, tuple by tuple; BINARY data is big-endian and follows the line's newline
//
// Attributes before the wanted one (and CELL_DATA sections) are skipped by
// their declared sizes; nothing after it is read.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/readers.h"
#include "formats/vtk_legacy_text.h"

namespace corvane::formats {

namespace {

using detail::accepted_types;
using detail::legacy_type;
using detail::same_word;
using detail::ValueType;

struct ArraySeen {
    std::string name;
    std::string kind;
    std::uint64_t components;
};

class LegacyReader {
public:
    LegacyReader(std::string_view bytes, std::string const& name, ReadOptions const& options)
        : in_(bytes), text_(bytes), name_(name), options_(options) {}

    FieldReadResult read();

private:
    FieldReadResult fail(std::string const& what) const {
        return read_failure(name_, "line " + std::to_string(in_.line_number()) + ": " + what);
    }
    bool read_triple(double (&values)[3]) {
        for (double& v : values) {
            std::optional<double> const n = in_.number();
            if (!n || !std::isfinite(*n)) return false;
            v = *n;
        }
        return true;
    }
    std::optional<FieldReadResult> skip_values(std::uint64_t tuples, std::uint64_t components,
                                               std::string_view type_word, std::string const& what);
    FieldReadResult read_array(std::uint64_t tuples, std::uint64_t components, ValueType type, std::string const& what);
    bool wanted(std::string const& array, std::string const& kind) const {
        if (options_.array_name.empty()) return kind == "VECTORS";
        return array == options_.array_name;
    }
    std::string arrays_present() const;

    detail::LegacyText in_;
    std::string_view text_;
    std::string const& name_;
    ReadOptions const& options_;
    bool binary_ = false;
    std::int32_t nx_ = 0, ny_ = 0;
    double spacing_[3] = {1.0, 1.0, 1.0}, origin_[3] = {0.0, 0.0, 0.0};
    std::vector<ArraySeen> point_arrays_;
};

std::string LegacyReader::arrays_present() const {
    if (point_arrays_.empty()) return "the point data has no arrays";
    std::string list = "point arrays present: ";
    for (std::size_t k = 0; k < point_arrays_.size(); ++k) {
        ArraySeen const& a = point_arrays_[k];
        list += (k ? ", " : "") + a.name + " (" + a.kind + ", " + std::to_string(a.components) +
                (a.components == 1 ? " component)" : " components)");
    }
    return list;
}

// Moves past an array that is not wanted; returns an error when it cannot.
std::optional<FieldReadResult> LegacyReader::skip_values(std::uint64_t tuples, std::uint64_t components,
                                                         std::string_view type_word, std::string const& what) {
    std::uint64_t values = 0;
    if (__builtin_mul_overflow(tuples, components, &values)) return fail(what + ": its size overflows");
    if (!binary_) {
        for (std::uint64_t k = 0; k < values; ++k)
            if (in_.token().empty())
                return fail(what + ": the file ends after " + std::to_string(k) + " of its " + std::to_string(values) +
                            " values");
        return std::nullopt;
    }
    std::uint64_t bytes = 0;
    if (same_word(type_word, "bit")) {
        bytes = (values + 7) / 8;
    } else if (std::optional<ValueType> const type = legacy_type(type_word)) {
        if (__builtin_mul_overflow(values, detail::value_size(*type), &bytes))
            return fail(what + ": its size overflows");
    } else {
        return fail(what + ": cannot skip data of type " + std::string(type_word));
    }
    in_.skip_newline();
    if (bytes > text_.size() - in_.position()) return fail(what + ": the file ends inside its data");
    in_.seek(in_.position() + static_cast<std::size_t>(bytes));
    return std::nullopt;
}

FieldReadResult LegacyReader::read_array(std::uint64_t tuples, std::uint64_t components, ValueType type,
                                         std::string const& what) {
    if (components < 2 || components > 3)
        return fail(what + " has " + std::to_string(components) + (components == 1 ? " component" : " components") +
                    "; a vector array has 2 or 3");
    std::size_t const n = static_cast<std::size_t>(tuples);
    std::size_t const k = static_cast<std::size_t>(components);
    DataFrame const frame{origin_[0], origin_[1], spacing_[0], spacing_[1]};
    if (binary_) {
        // The data follows the newline that ends the array's line.
        in_.skip_newline();
        std::size_t const available = (text_.size() - in_.position()) / (k * detail::value_size(type));
        if (available < n)
            return fail(what + ": the file ends after " + std::to_string(available) + " of its " + std::to_string(n) +
                        " tuples");
        std::vector<Vector2> samples = detail::sample_storage(n);
        detail::TupleDecoder decoder(type, static_cast<int>(k), true, samples, n);
        decoder.feed(text_.data() + in_.position(), n * k * detail::value_size(type));
        if (!decoder.complete()) return fail(what + ": the data holds fewer tuples than POINT_DATA says");
        return assemble_field(std::move(samples), nx_, ny_, frame, {}, name_, "vtk");
    }
    // Every value takes at least one character and a separator.
    if (n * k > (text_.size() - in_.position() + 1) / 2)
        return fail(what + ": declares " + std::to_string(n) + " tuples, more than the rest of the file holds");
    std::vector<Vector2> samples = sample_buffer(n);
    for (std::size_t t = 0; t < n; ++t) {
        double c[2] = {0.0, 0.0};
        for (std::size_t m = 0; m < k; ++m) {
            std::string_view const word = in_.token();
            if (word.empty())
                return fail(what + ": the file ends after " + std::to_string(t) + " of its " + std::to_string(n) +
                            " tuples");
            std::optional<double> const value = detail::parse_number(word);
            if (!value)
                return fail(what + ": tuple " + std::to_string(t) + ": \"" + std::string(word) + "\" is not a number");
            if (m < 2) c[m] = detail::round_to_type(type, *value);
        }
        samples[t] = {c[0], c[1]};
    }
    return assemble_field(std::move(samples), nx_, ny_, frame, {}, name_, "vtk");
}

FieldReadResult LegacyReader::read() {
    if (!in_.line().starts_with("# vtk DataFile Version"))
        return fail("not a legacy VTK file (no \"# vtk DataFile Version\" line)");
    in_.line();  // the title
    std::string_view const encoding = in_.token();
    if (same_word(encoding, "BINARY")) binary_ = true;
    else if (!same_word(encoding, "ASCII"))
        return fail("expected ASCII or BINARY, found \"" + std::string(encoding) + "\"");

    bool structured = false, have_dimensions = false;
    std::uint64_t point_count = 0, section_count = 0;
    bool in_points = false;
    for (;;) {
        std::string_view const word = in_.token();
        if (word.empty()) break;
        if (same_word(word, "DATASET")) {
            std::string_view const kind = in_.token();
            if (!same_word(kind, "STRUCTURED_POINTS"))
                return fail("DATASET " + std::string(kind) + " is not read; only STRUCTURED_POINTS (image data) is");
            structured = true;
        } else if (same_word(word, "DIMENSIONS")) {
            if (have_dimensions) return fail("DIMENSIONS is given a second time");
            std::optional<std::uint64_t> const x = in_.count(), y = in_.count(), z = in_.count();
            if (!x || !y || !z) return fail("DIMENSIONS needs three whole numbers");
            if (*z != 1)
                return fail("DIMENSIONS " + std::to_string(*x) + " " + std::to_string(*y) + " " + std::to_string(*z) +
                            ": the data must be a single layer (one node in z)");
            // Whether the file holds that many is checked with the array, whose type gives the size.
            std::string const problem = check_grid_counts(*x, *y, std::numeric_limits<std::uint64_t>::max(), 1);
            if (!problem.empty())
                return fail("DIMENSIONS " + std::to_string(*x) + " " + std::to_string(*y) + ": " + problem);
            nx_ = static_cast<std::int32_t>(*x);
            ny_ = static_cast<std::int32_t>(*y);
            have_dimensions = true;
        } else if (same_word(word, "SPACING") || same_word(word, "ASPECT_RATIO")) {
            if (!read_triple(spacing_) || !(spacing_[0] > 0.0) || !(spacing_[1] > 0.0))
                return fail(std::string(word) + " needs three finite numbers, the first two positive");
        } else if (same_word(word, "ORIGIN")) {
            if (!read_triple(origin_)) return fail("ORIGIN needs three finite numbers");
        } else if (same_word(word, "POINT_DATA") || same_word(word, "CELL_DATA")) {
            std::optional<std::uint64_t> const n = in_.count();
            if (!n) return fail(std::string(word) + " needs a count");
            in_points = same_word(word, "POINT_DATA");
            section_count = *n;
            if (in_points) {
                if (!structured || !have_dimensions)
                    return fail("POINT_DATA before DATASET STRUCTURED_POINTS and DIMENSIONS");
                point_count = static_cast<std::uint64_t>(nx_) * static_cast<std::uint64_t>(ny_);
                if (*n != point_count)
                    return fail("POINT_DATA " + std::to_string(*n) + " does not match DIMENSIONS (" +
                                std::to_string(point_count) + " points)");
            }
        } else if (same_word(word, "FIELD")) {
            in_.token();  // the field's name
            std::optional<std::uint64_t> const arrays = in_.count();
            if (!arrays) return fail("FIELD needs a number of arrays");
            for (std::uint64_t a = 0; a < *arrays; ++a) {
                std::string const array(in_.token());
                std::optional<std::uint64_t> const components = in_.count(), tuples = in_.count();
                std::string_view const type_word = in_.token();
                if (!components || !tuples || type_word.empty())
                    return fail("field array \"" + array + "\" needs components, tuples and a type");
                std::string const what = "FIELD array " + array;
                bool const point_array = in_points && *tuples == point_count;
                if (point_array) point_arrays_.push_back({array, "FIELD", *components});
                if (point_array && !options_.array_name.empty() && array == options_.array_name) {
                    std::optional<ValueType> const type = legacy_type(type_word);
                    if (!type)
                        return fail(what + ": type " + std::string(type_word) +
                                    " is not read; accepted: " + accepted_types);
                    return read_array(*tuples, *components, *type, what);
                }
                if (auto error = skip_values(*tuples, *components, type_word, what)) return std::move(*error);
            }
        } else if (same_word(word, "METADATA")) {
            // Ends at the first empty line.
            in_.line();
            while (in_.position() < text_.size()) {
                std::string_view const l = in_.line();
                if (l.find_first_not_of(" \t") == std::string_view::npos) break;
            }
        } else {
            std::string const kind(word);
            std::size_t const declared_at = in_.mark();
            std::uint64_t components = 0;
            std::string array;
            std::string_view type_word;
            if (same_word(word, "SCALARS")) {
                array = in_.token();
                type_word = in_.token();
                // The component count is optional; a LOOKUP_TABLE line follows.
                std::size_t const mark = in_.position();
                std::optional<std::uint64_t> const n = in_.count();
                if (n) components = *n;
                else {
                    in_.seek(mark);
                    components = 1;
                }
                std::size_t const before = in_.position();
                if (same_word(in_.token(), "LOOKUP_TABLE")) in_.token();
                else in_.seek(before);
            } else if (same_word(word, "VECTORS") || same_word(word, "NORMALS")) {
                array = in_.token();
                type_word = in_.token();
                components = 3;
            } else if (same_word(word, "TENSORS") || same_word(word, "TENSORS6")) {
                array = in_.token();
                type_word = in_.token();
                components = same_word(word, "TENSORS6") ? 6 : 9;
            } else if (same_word(word, "TEXTURE_COORDINATES")) {
                array = in_.token();
                std::optional<std::uint64_t> const n = in_.count();
                if (!n) return fail("TEXTURE_COORDINATES needs a dimension");
                components = *n;
                type_word = in_.token();
            } else if (same_word(word, "COLOR_SCALARS")) {
                array = in_.token();
                std::optional<std::uint64_t> const n = in_.count();
                if (!n) return fail("COLOR_SCALARS needs a number of components");
                components = *n;
                type_word = binary_ ? "unsigned_char" : "float";
            } else if (same_word(word, "LOOKUP_TABLE")) {
                in_.token();
                std::optional<std::uint64_t> const n = in_.count();
                if (!n) return fail("LOOKUP_TABLE needs a size");
                std::string const what = "LOOKUP_TABLE";
                if (auto error = skip_values(*n, 4, binary_ ? "unsigned_char" : "float", what))
                    return std::move(*error);
                continue;
            } else {
                return fail("unexpected \"" + kind + "\"");
            }
            if (section_count == 0 && !in_points) return fail(kind + " " + array + " outside POINT_DATA or CELL_DATA");
            std::string const what = kind + " " + array;
            if (in_points) point_arrays_.push_back({array, kind, components});
            if (in_points && wanted(array, kind)) {
                std::optional<ValueType> const type = legacy_type(type_word);
                // Problems with the declaration are reported at its line.
                in_.report_at(declared_at);
                if (!type)
                    return fail(what + ": type " + std::string(type_word) +
                                " is not read; accepted: " + accepted_types);
                return read_array(point_count, components, *type, what);
            }
            if (auto error = skip_values(section_count, components, type_word, what)) return std::move(*error);
        }
    }
    // Messages about the whole file name no line.
    if (!structured) return read_failure(name_, "no DATASET STRUCTURED_POINTS");
    if (!options_.array_name.empty())
        return read_failure(name_, "no point array named \"" + options_.array_name + "\"; " + arrays_present());
    return read_failure(name_, "no VECTORS in the point data (name another array with " +
                                   read_option_mark(ReadOption::array) + "); " + arrays_present());
}

}  // namespace

FieldReadResult parse_vtk_legacy(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    LegacyReader reader(bytes, name, options);
    FieldReadResult result = reader.read();
    result.format = "vtk";
    return result;
}

}  // namespace corvane::formats
