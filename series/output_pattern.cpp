/*
 * Splits an output name into the text before and after its one frame number, then builds each
 * frame's name from those parts. The parser moves its `text` pointer from `before` to `after` at
 * the number, so "50%%_%04d.png" gives "50%_" and ".png" with width 4.
 */
#include "series/output_pattern.h"

namespace corvane::series {

bool is_pattern(std::string_view name) { return name.find('%') != std::string_view::npos; }

OutputPattern parse_output_pattern(std::string_view name) {
    OutputPattern pattern;
    bool found = false;
    std::string* text = &pattern.before;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (name[k] != '%') {
            text->push_back(name[k]);
            continue;
        }
        if (k + 1 < name.size() && name[k + 1] == '%') {
            text->push_back('%');
            ++k;
            continue;
        }
        std::size_t at = k + 1;
        bool const zeros = at < name.size() && name[at] == '0';
        int width = 0;
        // Stopping at 100 keeps a long run of digits from overflowing: "%1000d" stops at 100 and
        // is refused below.
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && width < 100)
            width = width * 10 + (name[at++] - '0');
        if (at >= name.size() || name[at] != 'd' || width >= 100) {
            pattern.error =
                "'" + std::string(name) + "': a frame number is written %d, %4d or %04d (and a percent sign %%)";
            return pattern;
        }
        if (found) {
            pattern.error = "'" + std::string(name) + "': one frame number per name";
            return pattern;
        }
        found = true;
        pattern.zeros = zeros;
        pattern.width = width;
        text = &pattern.after;
        // Leaves k on the 'd', which the loop's ++k then passes.
        k = at;
    }
    if (!found) pattern.error = "'" + std::string(name) + "' has no frame number (%d, %4d or %04d)";
    return pattern;
}

// The width is a minimum: with %04d, frame 7 gives 0007 and frame 12345 keeps its five digits.
std::string OutputPattern::name_of(std::size_t frame) const {
    std::string number = std::to_string(frame);
    if (number.size() < static_cast<std::size_t>(width))
        number.insert(0, static_cast<std::size_t>(width) - number.size(), zeros ? '0' : ' ');
    return before + number + after;
}

}  // namespace corvane::series
