#pragma once

// Reading a whole input with a ceiling on its size, so that a file without an
// end (/dev/zero, a pipe fed forever) or a sparse file of terabytes is refused
// with a message instead of taking all the memory there is.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The limit used when nothing raises it: 4 GiB. The finest placement
// (integration step 0.1 on the 512-unit side) resolves about 5120 samples
// across, so a field of 8192 x 8192 samples is more than any placement uses;
// written with all 17 digits of a double (about 50 bytes a pair) it is a file
// of 3.4 GB, with the usual 9 digits 1.6 GB, both within the default. A larger
// limit would let an endless input (/dev/zero) take most of the memory of a
// desktop machine before it is stopped: stopping an input of unknown size
// costs the limit itself at the peak, and reading one just within it the
// limit and one chunk of 64 MiB more.
inline constexpr std::uint64_t default_input_size_limit = std::uint64_t{4} << 30;

// The largest input accepted, in bytes: the value given to
// set_input_size_limit if any, else the environment variable
// CORVANE_MAX_INPUT_BYTES when it holds a valid size, else the default.
std::uint64_t input_size_limit();

// What is wrong with CORVANE_MAX_INPUT_BYTES when it is set to something
// that is not a size (input_size_limit then takes the default, which a user
// who mistyped the size would never notice); "" when it is unset or valid.
std::string input_limit_environment_error();

// Sets the limit for the rest of the process (a command-line option); 0
// returns to the environment variable or the default.
void set_input_size_limit(std::uint64_t bytes);

// A size as a user writes it: a whole number of bytes, optionally followed by
// K, M, G or T (powers of 1024, case ignored, "iB" or "B" allowed after them).
// Nothing for anything else, for 0 and for a size beyond 2^64 - 1.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

struct BoundedRead {
    std::string bytes;  // the whole input
    std::string error;  // names the file and the limit (or the system's reason); empty on success
    explicit operator bool() const { return error.empty(); }
};

// Reads a regular file (refused before allocating when larger than the limit) or a stream, pipe,
// device or "-" for standard input (read in chunks, stopped once past the limit). `interrupted`,
// when given, is asked between chunks and whenever a signal breaks off the wait for more input
// (which otherwise goes on); true abandons the read with the error "interrupted".
BoundedRead read_bounded(std::string const& path, std::uint64_t limit = input_size_limit(),
                         std::function<bool()> const& interrupted = {});

}  // namespace corvane
