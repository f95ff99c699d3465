// The values of a legacy VTK file's arrays: read into the samples, or
// skipped, in ASCII or BINARY (big-endian, after the newline that ends the
// array's line).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/read_interruption.h"
#include "formats/vtk_legacy_reader.h"
#include "formats/vtk_legacy_text.h"

namespace corvane::formats::detail {

// Moves past an array that is not wanted; returns an error when it cannot.
std::optional<FieldReadResult> LegacyReader::skip_values(std::uint64_t tuples, std::uint64_t components,
                                                         std::string_view type_word, std::string const& what) {
    std::uint64_t values = 0;
    // A wrapped product would look like a small array and leave the cursor inside the data: 2^63
    // tuples of 2 components would wrap to 0 values.
    if (__builtin_mul_overflow(tuples, components, &values)) return fail(what + ": its size overflows");
    // ASCII values have no fixed width, so they are passed word by word. The type is not
    // consulted, and even an unknown one can be skipped.
    if (!binary_) {
        ReadInterruption interruption(options_.interrupted);
        for (std::uint64_t k = 0; k < values; ++k) {
            if (in_.token().empty())
                return fail(what + ": the file ends after " + std::to_string(k) + " of its " + std::to_string(values) +
                            " values");
            if (interruption.after_value()) return interrupted_read();
        }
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
    // Steps over one line end and no more; data bytes that happen to equal blanks must not be
    // taken for white space.
    in_.skip_newline();
    // Compares with what is left instead of adding to the position, a sum that a huge size could
    // overflow. The cursor never passes the end, so the subtraction cannot wrap.
    if (bytes > text_.size() - in_.position()) return fail(what + ": the file ends inside its data");
    in_.seek(in_.position() + static_cast<std::size_t>(bytes));
    return std::nullopt;
}

FieldReadResult LegacyReader::read_array(std::uint64_t tuples, std::uint64_t components, ValueType type,
                                         std::string const& what) {
    // Also keeps the divisor in the BINARY branch from being zero.
    if (components < 2 || components > 3)
        return fail(what + " has " + std::to_string(components) + (components == 1 ? " component" : " components") +
                    "; a vector array has 2 or 3");
    std::size_t const n = static_cast<std::size_t>(tuples);
    std::size_t const k = static_cast<std::size_t>(components);
    // Takes the origin and spacing as read so far; lines after the array have no effect.
    DataFrame const frame{origin_[0], origin_[1], spacing_[0], spacing_[1]};
    if (binary_) {
        // The data follows the newline that ends the array's line.
        in_.skip_newline();
        // Whole tuples only: 25 bytes left with 3 float components of 4 bytes each give 25 / 12 =
        // 2. Dividing what is left avoids multiplying a declared count before it is known to fit.
        std::size_t const available = (text_.size() - in_.position()) / (k * detail::value_size(type));
        if (available < n)
            return fail(what + ": the file ends after " + std::to_string(available) + " of its " + std::to_string(n) +
                        " tuples");
        // Storage is requested only after the length check, so a false count in the header cannot
        // cause a huge allocation.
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
    ReadInterruption interruption(options_.interrupted);
    for (std::size_t t = 0; t < n; ++t) {
        // Asked once per tuple here, not once per value as in skip_values().
        if (interruption.after_value()) return interrupted_read();
        double c[2] = {0.0, 0.0};
        for (std::size_t m = 0; m < k; ++m) {
            std::string_view const word = in_.token();
            // An empty word means the end of the file; t is then the number of complete tuples.
            if (word.empty())
                return fail(what + ": the file ends after " + std::to_string(t) + " of its " + std::to_string(n) +
                            " tuples");
            std::optional<double> const value = detail::parse_number(word);
            if (!value)
                return fail(what + ": tuple " + std::to_string(t) + ": \"" + std::string(word) + "\" is not a number");
            // A third component must still be present and be a number, but it is dropped: "1 2 5"
            // is stored as (1, 2). The kept two go through the declared type, which the text alone
            // does not enforce.
            if (m < 2) c[m] = detail::round_to_type(type, *value);
        }
        samples[t] = {c[0], c[1]};
    }
    return assemble_field(std::move(samples), nx_, ny_, frame, {}, name_, "vtk");
}

}  // namespace corvane::formats::detail
