#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/read_field.h"
#include "run/field_input.h"

// The frames of a time series, in order: a dimension of one NetCDF file
// taken whole, the leading axis of a stacked .npy or .npz, or one file per
// frame. Frames are read one at a time, so that a long series never sits in
// memory; every frame must have the first one's grid.

namespace corvane::series {

class FrameSource {
public:
    // Frames along an axis of one file: `dimension` names the NetCDF
    // dimension ("" for the leading axis of .npy and .npz).
    // Every frame is prepared as `preparation` says (gaps filled).
    static FrameSource along_axis(std::string path, formats::ReadOptions options, std::string dimension,
                                  run::FieldPreparation preparation = {});
    // One file per frame, in the order given.
    static FrameSource from_files(std::vector<std::string> paths, formats::ReadOptions options,
                                  run::FieldPreparation preparation = {});

    // Reads frame 0, which gives the count of an axis's frames. `error`
    // names the file and what is wrong.
    struct Opened {
        run::FieldInput first;
        std::string error;
        explicit operator bool() const { return error.empty(); }
    };
    Opened open();

    std::size_t count() const { return count_; }
    // The file frame `k` comes from, for messages.
    std::string const& path_of(std::size_t k) const { return paths_.size() == 1 ? paths_[0] : paths_[k]; }

    // How frame `k` is read from path_of(k): the reading options with the
    // frame's index along an axis.
    formats::ReadOptions options_of(std::size_t k) const;

    // Frame `k` (k < count()): its field, or why not. A frame whose grid
    // differs from frame 0's is refused.
    run::FieldInput read(std::size_t k) const;

private:
    FrameSource(std::vector<std::string> paths, formats::ReadOptions options, bool along_axis);
    run::FieldInput read_unchecked(std::size_t k) const;

    std::vector<std::string> paths_;
    formats::ReadOptions options_;
    run::FieldPreparation preparation_;
    bool along_axis_ = false;
    std::size_t count_ = 0;
    // Frame 0's grid, which every frame must share.
    int nx_ = 0, ny_ = 0;
    bool has_frame_ = false;
    DataFrame frame_;
};

// The names a shell-style pattern matches ('*', '?', '[...]'), in sorted
// order, as a shell lists them; or `error` when none does.
struct PatternMatches {
    std::vector<std::string> paths;
    std::string error;
};
PatternMatches files_matching(std::string const& pattern);

}  // namespace corvane::series
