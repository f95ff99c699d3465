#pragma once

#include <functional>
#include <string>

#include "cli/memory_exhaustion.h"
#include "cli/place_arguments.h"

namespace corvane::cli {

// Places every frame of a series (--frames, --frames-from) and writes each
// frame's outputs under its pattern's name, and the movies, as the frames
// are placed: memory holds one frame at a time. Returns the exit status.
int place_series(PlaceArguments const& arguments, CurrentOperation& operation,
                 std::function<void(std::string const&)> const& report);

}  // namespace corvane::cli
