#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// Lines without their "\n"; a text that does not end in "\n" gets a last
// element "<unterminated: ...>" so that a missing line end shows in a diff.
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t const end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back("<unterminated: " + std::string(text) + ">");
            break;
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace corvane::testing
