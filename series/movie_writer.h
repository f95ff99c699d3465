#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "export/staged_temporaries.h"

// A movie made of figure frames, by piping them as PNG images to the ffmpeg
// program (Debian's package ffmpeg), as plotting libraries do: H.264 in an
// MP4 file, or an animated GIF with a palette made for the whole movie.
// ffmpeg writes a hidden temporary beside the target, which takes the
// target's place only when the whole movie was made: a failed or stopped run
// leaves an existing file as it was.

namespace corvane::series {

enum class MovieKind { mp4, gif };

// The movie a path names by its extension (.mp4, .gif, in any case), if any.
bool movie_kind_of(std::string_view path, MovieKind& kind);

class MovieWriter {
public:
    MovieWriter() = default;
    MovieWriter(MovieWriter const&) = delete;
    MovieWriter& operator=(MovieWriter const&) = delete;
    // Stops ffmpeg and removes the temporary if the movie was not finished.
    ~MovieWriter();

    // Starts ffmpeg for a movie at `fps` frames a second; "" or why not.
    std::string start(std::string const& path, MovieKind kind, double fps);
    // One frame: the bytes of a PNG image, every frame of the same size.
    std::string add_frame(std::string_view png);
    // Ends the movie and puts it in place; "" or why not.
    std::string finish();

private:
    std::string ffmpeg_failure(std::string const& what);
    void abandon();

    std::string path_;
    std::string destination_;  // the file `path_` leads to
    std::string temporary_;
    TemporaryRegistration registration_;
    pid_t ffmpeg_ = -1;
    int input_ = -1;     // the pipe into ffmpeg's standard input
    int messages_ = -1;  // a memory file holding what ffmpeg writes to its standard error
};

}  // namespace corvane::series
