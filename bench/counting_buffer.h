#pragma once

// A stream buffer that counts what it is given and keeps nothing, so that a
// benchmark of a writer times the formatting alone and can still report the
// size of the file it would have written.

#include <cstddef>
#include <streambuf>

namespace corvane::bench {

class CountingBuffer : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    std::streamsize xsputn(char const*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return traits_type::not_eof(c);
    }
};

}  // namespace corvane::bench
