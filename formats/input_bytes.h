#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "field/bounded_read.h"

namespace corvane::formats {

// The whole of an input, for the readers. A regular file within the input
// limit is mapped into memory from the page cache: a fresh buffer for a copy
// costs a page fault per page, which on a busy machine took longer than all
// the parsing. Anything else (standard input, pipes, devices, a file the
// system will not map) is read through read_bounded, which also gives every
// message about an input that cannot be read.
//
// A mapped file that another program truncates while it is being read would
// fault; a file is read in a few milliseconds and only read, never written.
class InputBytes {
public:
    // `interrupted` as read_bounded takes it.
    explicit InputBytes(std::string const& path, std::function<bool()> const& interrupted = {});
    InputBytes(InputBytes const&) = delete;
    InputBytes& operator=(InputBytes const&) = delete;
    ~InputBytes();

    explicit operator bool() const { return read_.error.empty(); }
    std::string const& error() const { return read_.error; }
    std::string_view bytes() const {
        return mapped_ ? std::string_view(static_cast<char const*>(mapped_), mapped_size_) : read_.bytes;
    }
    // The open file the bytes are mapped from, for a reader that hands the
    // file to another process rather than a copy of it; -1 when they were read.
    int descriptor() const { return mapped_ ? fd_ : -1; }

private:
    int fd_ = -1;
    void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
    BoundedRead read_;
};

}  // namespace corvane::formats
