#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"
#include "run/given_number.h"

// Reading the field a placement runs on, with its reading options, and
// preparing it.

namespace corvane::run {

// The field read, or why not: `error` names the file and what is wrong, the
// options by their marks (formats::read_error_text words them).
struct FieldInput {
    enum class Failure { none, unreadable, option_not_read };

    std::unique_ptr<RegularGridField> field;
    std::string format;                       // the format that was read, e.g. "npy"
    formats::FieldDescription description;    // what the file says of its coordinates and u
    std::size_t series_length = 0;            // the frames of the series, when a frame of one was read
    std::optional<double> series_coordinate;  // the frame's time, where the file gives it (description.time)
    std::size_t filled_nodes = 0;             // by the preparation's gap filling
    std::string error;
    Failure failure = Failure::none;
    explicit operator bool() const { return field != nullptr; }
};

// What is done to a field once it is read or made, before it is placed.
struct FieldPreparation {
    // Masked gaps up to this many nodes wide are filled from the nodes
    // around them (RegularGridField::fill_gaps); 0 fills none.
    std::int32_t fill_gaps = 0;
};

// The widest gap a door takes, in nodes.
inline constexpr std::int32_t fill_gaps_limit = 100;

// The message for a gap width that is not a whole number from 0 to
// fill_gaps_limit, naming the option as the door calls it ("" when fine).
std::string fill_gaps_error(std::string_view name, GivenNumber const& width);

// Prepares a field as `preparation` says; returns the number of nodes filled.
std::size_t prepare_field(RegularGridField& field, FieldPreparation const& preparation);

// Reads `path` ("-" is standard input) as `options` say, and refuses a
// reading option that the format read does not take, which would otherwise
// be ignored without a word; then prepares the field.
FieldInput read_field_input(std::string const& path, formats::ReadOptions const& options,
                            FieldPreparation const& preparation = {});

// The first reading option given that fields of `format` do not take, as
// the message naming it, the file and the format; "" when every one applies.
std::string option_not_read_error(std::string const& path, formats::ReadOptions const& options,
                                  std::string const& format);

}  // namespace corvane::run
