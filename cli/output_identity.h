#pragma once

#include <string>

#include "cli/place_arguments.h"

namespace corvane::cli {

// The first clash among the files named on the command line, as a usage
// error naming both options, or "" when there is none: two outputs that are
// one file under different spellings (a link, also one to a file not made
// yet, "./", a hard link, or '-', /dev/stdout, /dev/fd/1 and /proc/self/fd/1
// for standard output), or an output that is the field file itself and
// would replace it. Files are told
// apart by device and inode where they exist, by their resolved path where
// they do not.
std::string output_clash(PlaceArguments const& arguments);

}  // namespace corvane::cli
