#pragma once

// The temporaries that exist at this moment beside the files being written,
// kept where a signal handler can reach them. A program ended by a signal
// runs no destructors, so without this list an interrupted save leaves its
// hidden temporary behind (a tapered SVG can be a hundred megabytes).
//
// The list has room for any number of names: it grows by blocks of places
// that are linked in and never freed. Everything that allocates (a new
// block, the copy of the name) happens when a place is reserved, before the
// temporary is created; publishing the name then only stores a pointer.
// Walking the list only loads atomic pointers, so it is safe inside a signal
// handler, which may interrupt a registration or a removal at any point.

#include <atomic>
#include <memory>
#include <string>

namespace corvane {

// Holds one temporary's place in the list for its lifetime.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    // Reserves a place for `path` without listing it yet: a signal handler
    // must not remove a file of that name before this program created it.
    explicit TemporaryRegistration(std::string const& path);
    TemporaryRegistration(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration(TemporaryRegistration const&) = delete;
    TemporaryRegistration& operator=(TemporaryRegistration const&) = delete;
    ~TemporaryRegistration();

    // Lists the name, once the file exists: from now on a signal removes it.
    void publish() noexcept;
    // Takes the name out of the list (the file has been renamed or removed).
    void release() noexcept;

private:
    std::atomic<char const*>* place_ = nullptr;  // null: nothing reserved
    std::unique_ptr<char[]> name_;
};

// Calls `visit` with the name of every listed temporary. Async-signal-safe
// as long as `visit` is: a handler passes a function that calls unlink.
void for_each_staged_temporary(void (*visit)(char const* path)) noexcept;

}  // namespace corvane
