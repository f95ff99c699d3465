// The frame pipeline keeps the order of one frame after another: ordered
// stages and commits see the frames in order, at most a window of frames is
// in flight, and a frame that fails (or throws) ends the run at its commit,
// after every frame before it.

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "series/frame_pipeline.h"

namespace corvane::testing {
namespace {

// A pipeline of three stages, the first and last ordered, that records what
// it sees. `fail_at` fails (or throws in) the middle stage at that frame.
struct Recorder {
    std::size_t frames = 40;
    unsigned threads = 1;
    std::size_t window = 3;
    std::size_t fail_at = std::size_t(-1);
    bool throws = false;

    std::mutex mutex;
    std::vector<std::size_t> first, last, committed;
    std::atomic<std::size_t> in_flight = 0, most_in_flight = 0;

    series::FramePipeline pipeline() {
        series::FramePipeline p;
        p.stages.push_back({[this](std::size_t k) {
                                std::size_t const now = ++in_flight;
                                for (std::size_t most = most_in_flight; now > most;)
                                    most_in_flight.compare_exchange_weak(most, now);
                                std::lock_guard lock(mutex);
                                first.push_back(k);
                                return true;
                            },
                            true});
        p.stages.push_back({[this](std::size_t k) {
                                // Later frames finish the free stage sooner.
                                std::this_thread::sleep_for(std::chrono::microseconds(50 * (k % 4)));
                                if (k != fail_at) return true;
                                if (throws) throw std::runtime_error("frame " + std::to_string(k));
                                return false;
                            },
                            false});
        p.stages.push_back({[this](std::size_t k) {
                                std::lock_guard lock(mutex);
                                last.push_back(k);
                                return true;
                            },
                            true});
        p.commit = [this](std::size_t k) {
            --in_flight;
            committed.push_back(k);
            return true;
        };
        p.frames = frames;
        p.threads = threads;
        p.window = window;
        return p;
    }
};

std::vector<std::size_t> first_frames(std::size_t count) {
    std::vector<std::size_t> frames(count);
    for (std::size_t k = 0; k < count; ++k) frames[k] = k;
    return frames;
}

TEST(FramePipeline, OrderedStagesAndCommitsTakeTheFramesInOrderWithinTheWindow) {
    for (unsigned const threads : {1u, 2u, 6u}) {
        Recorder recorder;
        recorder.threads = threads;
        EXPECT_EQ(series::run_frame_pipeline(recorder.pipeline()), recorder.frames);
        std::vector<std::size_t> const all = first_frames(recorder.frames);
        EXPECT_EQ(recorder.first, all) << threads << " threads";
        EXPECT_EQ(recorder.last, all) << threads << " threads";
        EXPECT_EQ(recorder.committed, all) << threads << " threads";
        EXPECT_LE(recorder.most_in_flight, threads == 1 ? 1u : recorder.window) << threads << " threads";
    }
}

TEST(FramePipeline, AFailingFrameIsCommittedAfterTheFramesBeforeItAndEndsTheRun) {
    for (unsigned const threads : {1u, 4u}) {
        Recorder recorder;
        recorder.threads = threads;
        recorder.fail_at = 7;
        EXPECT_EQ(series::run_frame_pipeline(recorder.pipeline()), 8u) << threads << " threads";
        EXPECT_EQ(recorder.committed, first_frames(8)) << threads << " threads";
        // Its later stages left out; no frame started beyond the window.
        EXPECT_EQ(recorder.last, first_frames(7)) << threads << " threads";
        EXPECT_LE(recorder.first.size(), 7 + recorder.window) << threads << " threads";
    }
}

TEST(FramePipeline, AnExceptionReachesTheCallerAtItsFramesTurn) {
    for (unsigned const threads : {1u, 4u}) {
        Recorder recorder;
        recorder.threads = threads;
        recorder.fail_at = 5;
        recorder.throws = true;
        EXPECT_THROW(series::run_frame_pipeline(recorder.pipeline()), std::runtime_error) << threads << " threads";
        EXPECT_EQ(recorder.committed, first_frames(5)) << threads << " threads";
    }
}

TEST(FramePipeline, ACommitThatFailsStopsTheRun) {
    Recorder recorder;
    recorder.threads = 3;
    series::FramePipeline pipeline = recorder.pipeline();
    pipeline.commit = [&](std::size_t k) {
        recorder.committed.push_back(k);
        return k < 2;
    };
    EXPECT_EQ(series::run_frame_pipeline(pipeline), 3u);
    EXPECT_EQ(recorder.committed, first_frames(3));
}

}  // namespace
}  // namespace corvane::testing
