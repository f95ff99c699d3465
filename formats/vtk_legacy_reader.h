#pragma once

// The legacy VTK reader, for its own sources only.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/readers.h"
#include "formats/vtk_legacy_text.h"

namespace corvane::formats::detail {

// Reads the field from a legacy VTK file: the file's structure in
// vtk_legacy_reader.cpp, the values of its arrays in vtk_legacy_values.cpp.
class LegacyReader {
public:
    LegacyReader(std::string_view bytes, std::string const& name, ReadOptions const& options)
        : in_(bytes), text_(bytes), name_(name), options_(options) {}

    FieldReadResult read();

private:
    struct ArraySeen {
        std::string name;
        std::string kind;
        std::uint64_t components;
    };

    // An attribute's declaration: SCALARS, VECTORS, ... with its array's name,
    // type and components.
    struct Attribute {
        std::string kind;
        std::string array;
        std::string_view type_word;
        std::uint64_t components = 0;
    };

    // The steps of read(). Each keyword's step answers nothing while the file
    // goes on, else the array read or the problem found.
    std::optional<FieldReadResult> read_preamble();
    std::optional<FieldReadResult> read_keyword(std::string_view word);
    std::optional<FieldReadResult> read_dataset();
    std::optional<FieldReadResult> read_dimensions();
    std::optional<FieldReadResult> read_section(std::string_view word);
    std::optional<FieldReadResult> read_field();
    void skip_metadata();
    std::optional<FieldReadResult> skip_lookup_table();
    std::optional<FieldReadResult> read_attribute(std::string_view word);
    std::optional<FieldReadResult> read_declaration(Attribute& attribute);
    FieldReadResult missing_array() const;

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

    LegacyText in_;
    std::string_view text_;
    std::string const& name_;
    ReadOptions const& options_;
    bool binary_ = false;
    bool structured_ = false, have_dimensions_ = false;
    std::uint64_t point_count_ = 0, section_count_ = 0;
    bool in_points_ = false;
    std::int32_t nx_ = 0, ny_ = 0;
    double spacing_[3] = {1.0, 1.0, 1.0}, origin_[3] = {0.0, 0.0, 0.0};
    std::vector<ArraySeen> point_arrays_;
};

}  // namespace corvane::formats::detail
