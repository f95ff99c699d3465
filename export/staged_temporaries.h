#pragma once

// The temporaries that exist at this moment beside the files being written,
// kept where a signal handler can reach them. A program ended by a signal
// runs no destructors, so without this list an interrupted save leaves its
// hidden temporary behind (a tapered SVG can be a hundred megabytes).
//
// Registering copies the name into memory of its own before publishing it;
// walking the list only loads atomic pointers, so it is safe inside a signal
// handler, which may interrupt a registration or a removal at any point.

#include <string>

namespace corvane {

// Holds one temporary's name in the list for its lifetime.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    explicit TemporaryRegistration(std::string const& path);
    TemporaryRegistration(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration(TemporaryRegistration const&) = delete;
    TemporaryRegistration& operator=(TemporaryRegistration const&) = delete;
    ~TemporaryRegistration();

    // Takes the name out of the list (the file has been renamed or removed).
    void release() noexcept;

private:
    int slot_ = -1;  // -1: nothing registered (also when the list was full)
};

// Calls `visit` with the name of every registered temporary. Async-signal-safe
// as long as `visit` is: a handler passes a function that calls unlink.
void for_each_staged_temporary(void (*visit)(char const* path)) noexcept;

}  // namespace corvane
