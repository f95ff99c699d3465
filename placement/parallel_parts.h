#pragma once

// Splitting independent work over the machine's cores.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane::detail {

// One thread per core but the caller's, started once and handed one split
// piece of work after another: starting threads for each piece cost more
// than some of the pieces. Where no thread can be started, the caller does
// all the work itself.
class Workers {
public:
    Workers() {
        std::size_t const helpers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16) - 1;
        threads_.reserve(helpers);
        for (std::size_t k = 0; k < helpers; ++k) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (std::system_error const&) {
                break;
            }
        }
    }

    Workers(Workers const&) = delete;
    Workers& operator=(Workers const&) = delete;

    ~Workers() {
        {
            std::lock_guard const lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Calls part(first, last) on contiguous parts covering [0, count), of at
    // least `smallest` items each, and returns when all are done. `part` must
    // not throw.
    template <class Part>
    void split(std::size_t count, std::size_t smallest, Part const& part) {
        // A few parts per thread, so that one slow part does not hold up the rest.
        std::size_t const parts =
            std::clamp<std::size_t>(count / std::max<std::size_t>(smallest, 1), 1, 4 * (threads_.size() + 1));
        if (parts == 1 || threads_.empty()) {
            part(0, count);
            return;
        }
        std::size_t const size = (count + parts - 1) / parts;
        {
            std::unique_lock lock(mutex_);
            // A thread that woke too late for the last piece may still be
            // looking at it.
            idle_.wait(lock, [this] { return busy_ == 0; });
            part_ = &part;
            call_ = [](void const* p, std::size_t first, std::size_t last) {
                (*static_cast<Part const*>(p))(first, last);
            };
            size_ = size;
            count_ = count;
            parts_ = parts;
            next_ = 0;
            done_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return done_ == parts_; });
    }

private:
    void serve() {
        std::size_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                ++busy_;
            }
            work();
            std::lock_guard const lock(mutex_);
            --busy_;
            idle_.notify_all();
        }
    }

    // Takes parts until none is left.
    void work() {
        for (;;) {
            std::size_t const k = next_.fetch_add(1);
            if (k >= parts_) return;
            if (std::size_t const first = k * size_; first < count_)
                call_(part_, first, std::min(count_, first + size_));
            if (done_.fetch_add(1) + 1 == parts_) {
                std::lock_guard const lock(mutex_);
                idle_.notify_all();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a new piece of work, or the end
    std::condition_variable idle_;  // all parts done, or a thread left its work
    // The piece of work: part_ called through call_, in parts of size_ of count_.
    void const* part_ = nullptr;
    void (*call_)(void const*, std::size_t, std::size_t) = nullptr;
    std::size_t size_ = 0;
    std::size_t count_ = 0;
    std::atomic<std::size_t> parts_{0};
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::size_t generation_ = 0;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace corvane::detail
