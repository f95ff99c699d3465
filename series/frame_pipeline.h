#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The frames of a series worked on by a pool of threads while keeping the
// order of a run that does one frame after another. Each frame goes through
// stages (read, place, draw, ...); a stage marked ordered takes the frames
// one at a time in frame order (reading a file, a coherent placement that
// starts from the frame before), the others take several frames at once.
// Last, each frame is committed on the calling thread, in frame order: its
// files put in place, its log lines written. At most `window` frames are
// between their first stage and their commit, so memory holds a bounded
// number of frames however long the series.

namespace corvane::series {

struct FrameStage {
    // Works on frame `k`; false when the frame failed: its later stages are
    // left out, it is still committed (which reports why), and no frame after
    // it is started.
    std::function<bool(std::size_t k)> run;
    bool ordered = false;
};

struct FramePipeline {
    std::vector<FrameStage> stages;
    // Puts frame `k` in place once its stages are done or one failed; false
    // stops the run there.
    std::function<bool(std::size_t k)> commit;
    std::size_t frames = 0;
    // Threads working on the stages; 1 does every stage and the commit of
    // one frame, on the calling thread, before the next frame (as does a
    // system that cannot start a thread).
    unsigned threads = 1;
    // Frames started and not yet committed, at most (at least 1).
    std::size_t window = 2;
};

// Runs every frame through the stages and commits it; stops at the first
// commit that returns false. Returns the frames committed (that one
// included). An exception out of a stage or the commit reaches the caller
// once the threads are stopped; a stage's own failure is best told to its
// frame's commit instead.
std::size_t run_frame_pipeline(FramePipeline const& pipeline);

// The threads a series is worked on with by default: one per processor.
unsigned default_frame_threads();

}  // namespace corvane::series
