#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "geometry/point.h"

// The one NetCDF-4 reader process of a calling process (netcdf4_process.h):
// started on first use and kept for the reads that follow, so that a read
// costs neither the program's start nor the libraries' loading. Requests
// are taken one at a time (callers may be threads of their own). A process
// forked from the caller does not share its reader: it starts one of its own.

namespace corvane::formats::detail {

using Clock = std::chrono::steady_clock;

// How a wait for the child ended.
enum class Stop { none, ended, timed_out, interrupted, failed };

class ReaderProcess {
public:
    ReaderProcess() = default;
    ReaderProcess(ReaderProcess const&) = delete;
    ReaderProcess& operator=(ReaderProcess const&) = delete;
    ~ReaderProcess() { end(); }

    bool running() const { return pid_ > 0; }
    // How many requests it has answered since it started.
    int served() const { return served_; }

    // Starts the program unless it runs; "" or why it could not.
    std::string start(std::string const& program);
    // Sends a request with the input's descriptor; false if the child is gone.
    bool send(std::string_view request, int input);
    // One answer packet into `answer`, waited for until `deadline` and while
    // `interrupted` (asked every 50 ms) says no; `meanwhile` is called every
    // millisecond or so. Stop::ended: the child is gone.
    Stop receive(std::string& answer, Clock::time_point deadline, std::function<bool()> const& interrupted,
                 std::function<void()> const& meanwhile);
    // After Stop::ended: the child's wait status, under the same watch.
    Stop reap(int& status, Clock::time_point deadline, std::function<bool()> const& interrupted);
    // The first `bytes` of the shared samples' memory, or null when the child
    // has not made it that large.
    Vector2 const* samples(std::size_t bytes);
    // The progress page of that memory (netcdf4_child::Progress).
    void const* progress();
    // A number for the next request, which its progress names.
    std::uint64_t next_sequence() { return ++sequence_; }
    // An answer taken; whether the reader is worth keeping for the next one.
    bool answered();
    // Kills the child, if any, and lets its resources go.
    void end();
    // In a forked copy of the caller: lets go of the parent's reader without
    // touching the child, which is not this process's.
    void forget();

private:
    pid_t pid_ = -1;
    int socket_ = -1, shared_ = -1;
    void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
    int served_ = 0;
    std::uint64_t sequence_ = 0;
};

// The calling process's reader, held for one request: waits its turn while
// `interrupted` says no (then `reader` is null).
class ReaderTurn {
public:
    explicit ReaderTurn(std::function<bool()> const& interrupted);
    ReaderTurn(ReaderTurn const&) = delete;
    ReaderTurn& operator=(ReaderTurn const&) = delete;
    ~ReaderTurn();

    ReaderProcess* reader = nullptr;

private:
    std::timed_mutex* lock_;
};

}  // namespace corvane::formats::detail
