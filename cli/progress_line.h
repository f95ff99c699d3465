#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace corvane::cli {

// One line on a terminal's standard error that says what corvane-place is
// doing once a step has taken longer than a moment: the step, the
// streamlines placed so far and its seconds. A thread of its own redraws it
// a few times a second, so that a long figure shows it as a long placement
// does; a quick run never sees it.
class ProgressLine {
public:
    // Shown at all only on a terminal (standard error's) and without --quiet.
    static bool wanted(bool quiet);
    // How long a step runs before the line appears: CORVANE_PROGRESS_AFTER
    // seconds when set to a number, else 1.5.
    static std::chrono::milliseconds delay_from_environment();

    ProgressLine(bool enabled, std::chrono::milliseconds delay);
    ProgressLine(ProgressLine const&) = delete;
    ProgressLine& operator=(ProgressLine const&) = delete;
    ~ProgressLine();  // erases the line

    // A new step, e.g. "place the streamlines of 'f.nc'"; its clock starts
    // now. The placement's step shows the streamlines it has placed.
    void step(std::string const& doing, bool counts_streamlines = false);
    // Counted from the placement's hook between two streamlines; lock-free.
    void streamline_placed() { streamlines_.fetch_add(1, std::memory_order_relaxed); }
    // Writes `say` (a message of the program's own on standard error) with
    // the line out of its way; the line comes back at the next redraw.
    void around_message(std::function<void()> const& say);
    // Erases the line and draws it no more.
    void finish();

private:
    void run();
    void draw_locked();
    void erase_locked();

    bool enabled_;
    std::chrono::milliseconds delay_;
    std::atomic<std::size_t> streamlines_{0};
    std::mutex mutex_;  // the terminal's line, the step and the flags below
    std::condition_variable wake_;
    std::string doing_;
    bool counts_streamlines_ = false;
    std::chrono::steady_clock::time_point started_;
    bool shown_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace corvane::cli
