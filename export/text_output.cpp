/*
 * Collects formatted text in a fixed buffer and passes it to the stream when the next piece would
 * not fit, or at the end. Appending calls reserve space first and then move used_, which marks the
 * end of the pending text.
 */
#include "export/text_output.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace corvane::detail {

// Sends what is left but does not flush or report failure, so callers that need the result call
// finish() first.
TextOutput::~TextOutput() { send_buffer(); }

TextOutput& TextOutput::text(std::string_view s) {
    if (s.size() > buffer_.size()) {
        // Pending text must go out first to keep the order.
        send_buffer();
        if (stream_.good()) stream_.write(s.data(), static_cast<std::streamsize>(s.size()));
        return *this;
    }
    std::memcpy(room_for(s.size()), s.data(), s.size());
    used_ += s.size();
    return *this;
}

TextOutput& TextOutput::text(char c) {
    *room_for(1) = c;
    ++used_;
    return *this;
}

TextOutput& TextOutput::number(double value) {
    // to_chars with a precision formats as printf would with the matching
    // conversion: general and 6 is exactly %g.
    char* first = room_for(max_number_length);
    // The new length is measured from the buffer's start: with 100 characters pending, "0.5" makes
    // it 103.
    used_ = static_cast<std::size_t>(
        std::to_chars(first, first + max_number_length, value, std::chars_format::general, 6).ptr - buffer_.data());
    return *this;
}

TextOutput& TextOutput::number(float value) { return number(static_cast<double>(value)); }

TextOutput& TextOutput::exact_number(double value) {
    char* first = room_for(max_number_length);
    used_ = static_cast<std::size_t>(std::to_chars(first, first + max_number_length, value).ptr - buffer_.data());
    return *this;
}

TextOutput& TextOutput::count(std::size_t value) {
    char* first = room_for(max_number_length);
    used_ = static_cast<std::size_t>(std::to_chars(first, first + max_number_length, value).ptr - buffer_.data());
    return *this;
}

bool TextOutput::good() const { return stream_.good(); }

void TextOutput::send_buffer() {
    if (used_ != 0 && stream_.good()) stream_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    // Reset even after a failure, dropping the text, so that room_for() still finds space.
    used_ = 0;
}

bool TextOutput::finish() {
    send_buffer();
    if (stream_.good()) stream_.flush();
    return stream_.good();
}

}  // namespace corvane::detail
