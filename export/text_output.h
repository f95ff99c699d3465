#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace corvane::detail {

// Buffered text output for the exporters. Numbers are formatted with
// std::to_chars straight into a fixed buffer, so writing a placement costs
// no allocation and no stream formatting state; the buffer goes to the
// stream in large blocks. Once the stream has failed nothing more is sent.
class TextOutput {
public:
    explicit TextOutput(std::ostream& stream) : stream_(stream) {}
    TextOutput(TextOutput const&) = delete;
    TextOutput& operator=(TextOutput const&) = delete;
    ~TextOutput();

    TextOutput& text(std::string_view s);
    TextOutput& text(char c);
    // printf's %g: 6 significant digits, no trailing zeros.
    TextOutput& number(double value);
    // %g of a value already rounded to single precision.
    TextOutput& number(float value);
    // The shortest text that reads back as the same double.
    TextOutput& exact_number(double value);
    TextOutput& count(std::size_t value);

    // False once the stream has failed; writers use it to stop early.
    bool good() const;
    // Sends what is buffered and flushes the stream; true when the stream is
    // still good afterwards.
    bool finish();

private:
    // The longest text one call formats: a %g or shortest double, or a count.
    static constexpr std::size_t max_number_length = 32;

    char* room_for(std::size_t n) {
        if (buffer_.size() - used_ < n) send_buffer();
        return buffer_.data() + used_;
    }
    void send_buffer();

    std::ostream& stream_;
    std::size_t used_ = 0;
    std::array<char, 16384> buffer_;
};

}  // namespace corvane::detail
