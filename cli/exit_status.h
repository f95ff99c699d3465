#pragma once

// corvane-place's exit status besides 0: a file that cannot be read or
// written, and a usage error.

namespace corvane::cli {

inline constexpr int exit_file_failure = 1;
inline constexpr int exit_usage = 2;

}  // namespace corvane::cli
