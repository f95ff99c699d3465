#include "cli/progress_line.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane::cli {

namespace {

constexpr std::chrono::milliseconds redraw_period{200};

// Standard error unbuffered through write(2): the line is drawn whole or
// not at all, never interleaved with a half-flushed stream.
void put(std::string const& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t const n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed terminal: the line is only a courtesy
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

bool ProgressLine::wanted(bool quiet) {
    if (quiet || ::isatty(STDERR_FILENO) != 1) return false;
    char const* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;  // a dumb one cannot go back over a line
}

std::chrono::milliseconds ProgressLine::delay_from_environment() {
    std::chrono::milliseconds delay{1500};
    if (char const* text = std::getenv("CORVANE_PROGRESS_AFTER")) {
        double seconds = 0.0;
        char const* end = text + std::strlen(text);
        auto const [last, ec] = std::from_chars(text, end, seconds);
        if (ec == std::errc() && last == end && std::isfinite(seconds) && seconds >= 0.0 && seconds < 1e6)
            delay = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
    }
    return delay;
}

ProgressLine::ProgressLine(bool enabled, std::chrono::milliseconds delay)
    : enabled_(enabled), delay_(delay), started_(std::chrono::steady_clock::now()) {
    if (enabled_) thread_ = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::step(std::string const& doing, bool counts_streamlines) {
    if (!enabled_) return;
    std::lock_guard const lock(mutex_);
    doing_ = doing;
    counts_streamlines_ = counts_streamlines;
    started_ = std::chrono::steady_clock::now();
    erase_locked();  // a quick step after a slow one leaves no stale line
    wake_.notify_all();
}

void ProgressLine::around_message(std::function<void()> const& say) {
    if (!enabled_) {
        say();
        return;
    }
    std::lock_guard const lock(mutex_);
    erase_locked();
    say();
}

void ProgressLine::finish() {
    if (!enabled_) return;
    {
        std::lock_guard const lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        erase_locked();
    }
    wake_.notify_all();
    thread_.join();
}

void ProgressLine::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto const due = started_ + delay_;
        auto const now = std::chrono::steady_clock::now();
        if (now >= due) {
            draw_locked();
            wake_.wait_for(lock, redraw_period);
        } else {
            wake_.wait_until(lock, due);  // or sooner, on a new step or the end
        }
    }
}

void ProgressLine::draw_locked() {
    std::chrono::duration<double> const seconds = std::chrono::steady_clock::now() - started_;
    std::size_t const streamlines = streamlines_.load(std::memory_order_relaxed);
    char tail[64];
    if (counts_streamlines_)
        std::snprintf(tail, sizeof tail, ": %zu streamline%s, %.1f s", streamlines, streamlines == 1 ? "" : "s",
                      seconds.count());
    else std::snprintf(tail, sizeof tail, ": %.1f s", seconds.count());
    // \r back to the line's start, and ESC [ K erasing what a longer line before left.
    put("\rcorvane-place: " + doing_ + tail + "\x1b[K");
    shown_ = true;
}

void ProgressLine::erase_locked() {
    if (!shown_) return;
    put("\r\x1b[K");
    shown_ = false;
}

}  // namespace corvane::cli
