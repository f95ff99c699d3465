#pragma once

#include <memory>
#include <string>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"

// Reading the field a placement runs on, with its reading options.

namespace corvane::run {

// The field read, or why not: `error` names the file and what is wrong, the
// options by their marks (formats::read_error_text words them).
struct FieldInput {
    enum class Failure { none, unreadable, option_not_read };

    std::unique_ptr<RegularGridField> field;
    std::string format;                     // the format that was read, e.g. "npy"
    formats::FieldDescription description;  // what the file says of its coordinates and u
    std::size_t series_length = 0;  // the frames of the series, when a frame of one was read
    std::string error;
    Failure failure = Failure::none;
    explicit operator bool() const { return field != nullptr; }
};

// Reads `path` ("-" is standard input) as `options` say, and refuses a
// reading option that the format read does not take, which would otherwise
// be ignored without a word.
FieldInput read_field_input(std::string const& path, formats::ReadOptions const& options);

// The first reading option given that fields of `format` do not take, as
// the message naming it, the file and the format; "" when every one applies.
std::string option_not_read_error(std::string const& path, formats::ReadOptions const& options,
                                  std::string const& format);

}  // namespace corvane::run
