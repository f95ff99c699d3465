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

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "formats/field_assembly.h"
#include "formats/readers.h"
#include "formats/vtk_legacy_reader.h"
#include "formats/vtk_legacy_text.h"

namespace corvane::formats {

namespace detail {

// Walks the file from top to bottom until it has the one vector array asked for, or a reason to
// give up. After the preamble, read() hands word after word to read_keyword(), whose steps record
// the grid, spacing and current section in members; an empty answer means go on, a filled one ends
// the read. An unwanted array has to be stepped over by its exact size, or the cursor would stop
// inside its values and take them for keywords. The grid must be known before POINT_DATA, since
// the point count comes from it.
FieldReadResult LegacyReader::read() {
    if (std::optional<FieldReadResult> error = read_preamble()) return std::move(*error);
    for (;;) {
        std::string_view const word = in_.token();
        if (word.empty()) break;
        if (std::optional<FieldReadResult> done = read_keyword(word)) return std::move(*done);
    }
    return missing_array();
}

std::optional<FieldReadResult> LegacyReader::read_preamble() {
    if (!in_.line().starts_with("# vtk DataFile Version"))
        return fail("not a legacy VTK file (no \"# vtk DataFile Version\" line)");
    in_.line();  // the title
    std::string_view const encoding = in_.token();
    // Settles for the whole file whether arrays are measured in bytes or in words.
    if (same_word(encoding, "BINARY")) binary_ = true;
    else if (!same_word(encoding, "ASCII"))
        return fail("expected ASCII or BINARY, found \"" + std::string(encoding) + "\"");
    return std::nullopt;
}

// Each step must leave the cursor just past what it consumed, because read() takes the next word
// as a keyword. A word that matches nothing here is tried as an attribute, and read_declaration()
// rejects it if it is not one of those either.
std::optional<FieldReadResult> LegacyReader::read_keyword(std::string_view word) {
    if (same_word(word, "DATASET")) return read_dataset();
    if (same_word(word, "DIMENSIONS")) return read_dimensions();
    if (same_word(word, "SPACING") || same_word(word, "ASPECT_RATIO")) {
        // The third number only has to be finite: the data is a single layer, and read_array()
        // passes on just the x and y spacing.
        if (!read_triple(spacing_) || !(spacing_[0] > 0.0) || !(spacing_[1] > 0.0))
            return fail(std::string(word) + " needs three finite numbers, the first two positive");
        return std::nullopt;
    }
    if (same_word(word, "ORIGIN")) {
        if (!read_triple(origin_)) return fail("ORIGIN needs three finite numbers");
        return std::nullopt;
    }
    if (same_word(word, "POINT_DATA") || same_word(word, "CELL_DATA")) return read_section(word);
    if (same_word(word, "FIELD")) return read_field();
    if (same_word(word, "METADATA")) {
        skip_metadata();
        return std::nullopt;
    }
    // The LOOKUP_TABLE line right after a SCALARS line is consumed in read_declaration(); what
    // arrives here is a table with entries of its own.
    if (same_word(word, "LOOKUP_TABLE")) return skip_lookup_table();
    return read_attribute(word);
}

std::optional<FieldReadResult> LegacyReader::read_dataset() {
    std::string_view const kind = in_.token();
    if (!same_word(kind, "STRUCTURED_POINTS"))
        return fail("DATASET " + std::string(kind) + " is not read; only STRUCTURED_POINTS (image data) is");
    structured_ = true;
    return std::nullopt;
}

std::optional<FieldReadResult> LegacyReader::read_dimensions() {
    // A later change of grid would leave point_count_, worked out at POINT_DATA, out of step with
    // nx_ and ny_.
    if (have_dimensions_) return fail("DIMENSIONS is given a second time");
    // Declarators in one declaration are initialized left to right, so the three reads follow the
    // file's order.
    std::optional<std::uint64_t> const x = in_.count(), y = in_.count(), z = in_.count();
    if (!x || !y || !z) return fail("DIMENSIONS needs three whole numbers");
    if (*z != 1)
        return fail("DIMENSIONS " + std::to_string(*x) + " " + std::to_string(*y) + " " + std::to_string(*z) +
                    ": the data must be a single layer (one node in z)");
    // Whether the file holds that many is checked with the array, whose type gives the size.
    std::string const problem = check_grid_counts(*x, *y, std::numeric_limits<std::uint64_t>::max(), 1);
    // An empty string means the counts passed; only then are they narrowed to 32 bits.
    if (!problem.empty()) return fail("DIMENSIONS " + std::to_string(*x) + " " + std::to_string(*y) + ": " + problem);
    nx_ = static_cast<std::int32_t>(*x);
    ny_ = static_cast<std::int32_t>(*y);
    have_dimensions_ = true;
    return std::nullopt;
}

// POINT_DATA or CELL_DATA: the attributes that follow belong to it.
std::optional<FieldReadResult> LegacyReader::read_section(std::string_view word) {
    std::optional<std::uint64_t> const n = in_.count();
    if (!n) return fail(std::string(word) + " needs a count");
    in_points_ = same_word(word, "POINT_DATA");
    section_count_ = *n;
    if (in_points_) {
        // CELL_DATA has no such condition, as its arrays are only skipped and need no more than
        // the declared count.
        if (!structured_ || !have_dimensions_)
            return fail("POINT_DATA before DATASET STRUCTURED_POINTS and DIMENSIONS");
        // Widened before multiplying: 100000 by 100000 nodes is 10000000000 points, too many for
        // 32 bits.
        point_count_ = static_cast<std::uint64_t>(nx_) * static_cast<std::uint64_t>(ny_);
        if (*n != point_count_)
            return fail("POINT_DATA " + std::to_string(*n) + " does not match DIMENSIONS (" +
                        std::to_string(point_count_) + " points)");
    }
    return std::nullopt;
}

// Takes the arrays one by one, each with its own header: "velocity 2 12 float" is 2 components, 12
// tuples. A FIELD may also stand before any section or under CELL_DATA; its arrays are then
// skipped even if a name matches.
std::optional<FieldReadResult> LegacyReader::read_field() {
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
        // Each field array states its own tuple count, so one in the point section may still not
        // fit the grid. Such an array is skipped and left out of the list shown by
        // arrays_present().
        bool const point_array = in_points_ && *tuples == point_count_;
        if (point_array) point_arrays_.push_back({array, "FIELD", *components});
        // Without a requested name no field array is chosen; the default applies to attributes
        // alone, through wanted().
        if (point_array && !options_.array_name.empty() && array == options_.array_name) {
            std::optional<ValueType> const type = legacy_type(type_word);
            if (!type)
                return fail(what + ": type " + std::string(type_word) + " is not read; accepted: " + accepted_types);
            return read_array(*tuples, *components, *type, what);
        }
        if (auto error = skip_values(*tuples, *components, type_word, what)) return error;
    }
    return std::nullopt;
}

void LegacyReader::skip_metadata() {
    // Ends at the first empty line.
    in_.line();
    while (in_.position() < text_.size()) {
        std::string_view const l = in_.line();
        if (l.find_first_not_of(" \t") == std::string_view::npos) break;
    }
}

std::optional<FieldReadResult> LegacyReader::skip_lookup_table() {
    in_.token();
    std::optional<std::uint64_t> const n = in_.count();
    if (!n) return fail("LOOKUP_TABLE needs a size");
    std::string const what = "LOOKUP_TABLE";
    // Four values per entry, so 256 entries are 1024 values: 1024 bytes in BINARY, 1024 words in
    // ASCII, where skip_values() does not look at the type.
    return skip_values(*n, 4, binary_ ? "unsigned_char" : "float", what);
}

// An attribute of the section: read when it is the wanted point array,
// skipped otherwise.
std::optional<FieldReadResult> LegacyReader::read_attribute(std::string_view word) {
    Attribute attribute;
    attribute.kind = word;
    // Taken before the declaration is read, while the last word is still the attribute's keyword;
    // each later word moves the mark.
    std::size_t const declared_at = in_.mark();
    if (auto error = read_declaration(attribute)) return error;
    auto const& [kind, array, type_word, components] = attribute;
    if (section_count_ == 0 && !in_points_) return fail(kind + " " + array + " outside POINT_DATA or CELL_DATA");
    std::string const what = kind + " " + array;
    // Recorded before the choice is made, so that a failed search can name the arrays that were
    // there.
    if (in_points_) point_arrays_.push_back({array, kind, components});
    if (in_points_ && wanted(array, kind)) {
        std::optional<ValueType> const type = legacy_type(type_word);
        // Problems with the declaration are reported at its line.
        in_.report_at(declared_at);
        if (!type) return fail(what + ": type " + std::string(type_word) + " is not read; accepted: " + accepted_types);
        return read_array(point_count_, components, *type, what);
    }
    return skip_values(section_count_, components, type_word, what);
}

// The rest of the attribute's line, after its kind.
std::optional<FieldReadResult> LegacyReader::read_declaration(Attribute& attribute) {
    std::string_view const word = attribute.kind;
    if (same_word(word, "SCALARS")) {
        attribute.array = in_.token();
        attribute.type_word = in_.token();
        // The component count is optional; a LOOKUP_TABLE line follows.
        std::size_t const mark = in_.position();
        // A lookahead: count() consumes the next word even when it is no number. For "SCALARS p
        // float" followed by "LOOKUP_TABLE default" it swallows LOOKUP_TABLE, and the seek below
        // puts it back.
        std::optional<std::uint64_t> const n = in_.count();
        if (n) attribute.components = *n;
        else {
            in_.seek(mark);
            attribute.components = 1;
        }
        // Again a lookahead. When no table line follows, the word just taken may be the first
        // value, or raw bytes in a BINARY file, so the cursor returns to the end of the
        // declaration.
        std::size_t const before = in_.position();
        if (same_word(in_.token(), "LOOKUP_TABLE")) in_.token();
        else in_.seek(before);
    } else if (same_word(word, "VECTORS") || same_word(word, "NORMALS")) {
        attribute.array = in_.token();
        attribute.type_word = in_.token();
        attribute.components = 3;
    } else if (same_word(word, "TENSORS") || same_word(word, "TENSORS6")) {
        attribute.array = in_.token();
        attribute.type_word = in_.token();
        attribute.components = same_word(word, "TENSORS6") ? 6 : 9;
    } else if (same_word(word, "TEXTURE_COORDINATES")) {
        attribute.array = in_.token();
        // Here the dimension comes before the type, the reverse of SCALARS.
        std::optional<std::uint64_t> const n = in_.count();
        if (!n) return fail("TEXTURE_COORDINATES needs a dimension");
        attribute.components = *n;
        attribute.type_word = in_.token();
    } else if (same_word(word, "COLOR_SCALARS")) {
        attribute.array = in_.token();
        std::optional<std::uint64_t> const n = in_.count();
        if (!n) return fail("COLOR_SCALARS needs a number of components");
        attribute.components = *n;
        // The line names no type; the encoding implies it.
        attribute.type_word = binary_ ? "unsigned_char" : "float";
    } else {
        // The size of an unknown section is unknown too, so there is no way to step over it and go
        // on.
        return fail("unexpected \"" + attribute.kind + "\"");
    }
    return std::nullopt;
}

// Messages about the whole file name no line.
FieldReadResult LegacyReader::missing_array() const {
    // Checked first, since without the dataset line POINT_DATA is refused and no array could have
    // been recorded.
    if (!structured_) return read_failure(name_, "no DATASET STRUCTURED_POINTS");
    if (!options_.array_name.empty())
        return read_failure(name_, "no point array named \"" + options_.array_name + "\"; " + arrays_present());
    return read_failure(name_, "no VECTORS in the point data (name another array with " +
                                   read_option_mark(ReadOption::array) + "); " + arrays_present());
}

// Gives, for example, "point arrays present: p (SCALARS, 1 component), U (VECTORS, 3 components)".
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

}  // namespace detail

// The reader keeps a view of the bytes and references to name and options, so it must not outlive
// them; here it ends with the call.
FieldReadResult parse_vtk_legacy(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    detail::LegacyReader reader(bytes, name, options);
    FieldReadResult result = reader.read();
    // Set on failures as well, since read() returns both kinds of result the same way.
    result.format = "vtk";
    return result;
}

}  // namespace corvane::formats
