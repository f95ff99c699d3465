/*
 * Reads a field and prepares it, turning what goes wrong into a message instead of a field. The
 * reading options are checked only after the read, because the check needs the format that was
 * found. Gap filling comes last, on a field that has passed both steps.
 */
#include "run/field_input.h"

#include <cmath>

namespace corvane::run {

// The range is tested first, which also turns away infinities; the floor comparison then refuses
// fractions, as 2.5 differs from 2.
std::string fill_gaps_error(std::string_view name, GivenNumber const& width) {
    // The comparisons are false for NaN, so NaN fails.
    if (width.value >= 0.0 && width.value <= fill_gaps_limit && std::floor(width.value) == width.value) return {};
    return std::string(name) + " must be a whole number of nodes between 0 and " + std::to_string(fill_gaps_limit) +
           ", got '" + width.text + "'";
}

std::size_t prepare_field(RegularGridField& field, FieldPreparation const& preparation) {
    return preparation.fill_gaps > 0 ? field.fill_gaps(preparation.fill_gaps) : 0;
}

FieldInput read_field_input(std::string const& path, formats::ReadOptions const& options,
                            FieldPreparation const& preparation) {
    FieldInput input;
    formats::FieldReadResult read = formats::read_field(path, options);
    if (!read) {
        input.error = std::move(read.error);
        input.failure = FieldInput::Failure::unreadable;
        return input;
    }
    // This has to come before read.format is moved from below. On refusal input.field stays null,
    // so the result tests false although the file itself was read.
    if (std::string error = option_not_read_error(path, options, read.format); !error.empty()) {
        input.error = std::move(error);
        input.failure = FieldInput::Failure::option_not_read;
        return input;
    }
    input.field = std::move(read.field);
    input.format = std::move(read.format);
    input.description = std::move(read.description);
    input.series_length = read.series_length;
    input.series_coordinate = read.series_coordinate;
    input.filled_nodes = prepare_field(*input.field, preparation);
    return input;
}

// Only the first option that does not apply is reported, and path "-" is worded as standard input.
std::string option_not_read_error(std::string const& path, formats::ReadOptions const& options,
                                  std::string const& format) {
    std::optional<formats::ReadOption> const option = formats::option_not_taken(options, format);
    if (!option) return {};
    std::string const field = path == "-" ? "standard input" : "'" + path + "'";
    return formats::read_option_mark(*option) + " does not apply to " + field + ", read as " +
           std::string(formats::format_description(format)) + " (it is for " + formats::formats_taking_option(*option) +
           ")";
}

}  // namespace corvane::run
