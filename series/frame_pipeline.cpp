#include "series/frame_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace corvane::series {

namespace {

// Every stage and the commit of one frame, on the calling thread, before the next frame.
std::size_t run_in_turn(FramePipeline const& pipeline) {
    for (std::size_t k = 0; k < pipeline.frames; ++k) {
        bool ok = true;
        for (FrameStage const& stage : pipeline.stages)
            if (!(ok = stage.run(k))) break;
        if (!pipeline.commit(k) || !ok) return k + 1;
    }
    return pipeline.frames;
}

// Hands the stages' work to the threads and the finished frames, in order,
// to the caller. Everything below is guarded by `mutex_`.
class Scheduler {
public:
    explicit Scheduler(FramePipeline const& pipeline)
        : pipeline_(pipeline),
          frames_(pipeline.frames),
          next_ordered_(pipeline.stages.size(), 0),
          ordered_busy_(pipeline.stages.size(), false),
          stop_(pipeline.frames),
          window_(std::max<std::size_t>(pipeline.window, 1)) {}

    std::size_t run() {
        Threads threads(*this);
        if (threads.empty()) return run_in_turn(pipeline_);
        std::unique_lock lock(mutex_);
        while (committed_ < pipeline_.frames) {
            finished_.wait(lock, [&] { return finished(committed_); });
            Frame const& frame = frames_[committed_];
            if (frame.exception) std::rethrow_exception(frame.exception);
            bool const failed = frame.failed;
            lock.unlock();
            bool const ok = pipeline_.commit(committed_);
            lock.lock();
            ++committed_;
            work_.notify_all();  // the window moved on
            if (!ok || failed) break;
        }
        return committed_;
    }

private:
    struct Frame {
        std::size_t stages_done = 0;
        bool busy = false;
        bool failed = false;
        std::exception_ptr exception;
    };
    struct Task {
        std::size_t frame, stage;
    };

    // The workers, stopped and joined however the caller leaves run().
    class Threads {
    public:
        // As many as the system gives, up to the pipeline's threads.
        explicit Threads(Scheduler& scheduler) : scheduler_(scheduler) {
            try {
                for (unsigned k = 0; k < scheduler.pipeline_.threads; ++k)
                    threads_.emplace_back([&] { scheduler.work(); });
            } catch (...) {
                // No more threads to be had (std::system_error, memory): those
                // started do the work; none, and the frames go in turn.
            }
        }
        bool empty() const { return threads_.empty(); }
        ~Threads() {
            {
                std::lock_guard lock(scheduler_.mutex_);
                scheduler_.quitting_ = true;
            }
            scheduler_.work_.notify_all();
            for (std::thread& thread : threads_) thread.join();
        }

    private:
        Scheduler& scheduler_;
        std::vector<std::thread> threads_;
    };

    bool finished(std::size_t k) const {
        return frames_[k].failed || frames_[k].stages_done == pipeline_.stages.size();
    }

    bool can_start() const { return started_ < stop_ && started_ < committed_ + window_; }

    // Whether stage `s` may take frame `k` now.
    bool ready(std::size_t k, std::size_t s) const {
        Frame const& frame = frames_[k];
        return k < stop_ && !frame.busy && !frame.failed && frame.stages_done == s;
    }

    // The ordered stages first, the latest of them first: they hold the
    // series back. Then the frame nearest its commit.
    std::optional<Task> next_task() {
        std::size_t const stages = pipeline_.stages.size();
        for (std::size_t s = stages; s-- > 1;) {
            if (!pipeline_.stages[s].ordered || ordered_busy_[s]) continue;
            std::size_t const k = next_ordered_[s];
            if (k < started_ && ready(k, s)) return Task{k, s};
        }
        bool const first_ordered = pipeline_.stages[0].ordered;
        if (can_start() && !(first_ordered && ordered_busy_[0])) return Task{started_++, 0};
        for (std::size_t k = committed_; k < started_; ++k)
            for (std::size_t s = 1; s < stages; ++s)
                if (!pipeline_.stages[s].ordered && ready(k, s)) return Task{k, s};
        return std::nullopt;
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (quitting_) return;
            std::optional<Task> const task = next_task();
            if (!task) {
                work_.wait(lock);
                continue;
            }
            FrameStage const& stage = pipeline_.stages[task->stage];
            Frame& frame = frames_[task->frame];
            frame.busy = true;
            if (stage.ordered) ordered_busy_[task->stage] = true;
            lock.unlock();
            bool ok = false;
            std::exception_ptr exception;
            try {
                ok = stage.run(task->frame);
            } catch (...) {
                exception = std::current_exception();
            }
            lock.lock();
            frame.busy = false;
            if (stage.ordered) {
                ordered_busy_[task->stage] = false;
                next_ordered_[task->stage] = task->frame + 1;
            }
            if (ok) {
                ++frame.stages_done;
            } else {
                frame.failed = true;
                frame.exception = exception;
                stop_ = std::min(stop_, task->frame + 1);
            }
            work_.notify_all();
            if (finished(task->frame)) finished_.notify_all();
        }
    }

    FramePipeline const& pipeline_;
    std::mutex mutex_;
    std::condition_variable work_;      // a task may have become ready
    std::condition_variable finished_;  // a frame may have become ready to commit
    std::vector<Frame> frames_;
    std::vector<std::size_t> next_ordered_;  // per stage: the frame an ordered stage takes next
    std::vector<bool> ordered_busy_;
    std::size_t started_ = 0;    // frames whose first stage has been taken
    std::size_t committed_ = 0;  // frames committed
    std::size_t stop_;           // no frame from this one on is started: one before it failed
    std::size_t window_;
    bool quitting_ = false;
};

}  // namespace

std::size_t run_frame_pipeline(FramePipeline const& pipeline) {
    if (pipeline.threads > 1 && !pipeline.stages.empty()) return Scheduler(pipeline).run();
    return run_in_turn(pipeline);
}

unsigned default_frame_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace corvane::series
