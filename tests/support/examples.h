#pragma once

// The fields bundled in examples/, for the tests and the benchmarks that read
// them. The build sets CORVANE_EXAMPLES_DIR (the corvane_examples target).
// Standard C++ only, so that the benchmarks need nothing of the tests.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing {

// examples/NAME, for a file name such as "vortex.vec".
inline std::string example_path(std::string const& name) { return std::string(CORVANE_EXAMPLES_DIR) + "/" + name; }

// The file names of every bundled .vec field, sorted.
inline std::vector<std::string> example_names() {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(CORVANE_EXAMPLES_DIR))
        if (entry.path().extension() == ".vec") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace corvane::testing
