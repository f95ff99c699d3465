/*
 * Builds the three-byte marks that stand for options in messages and, in one pass over a message,
 * swaps those of one family for the names given.
 */
#include "formats/option_marks.h"

namespace corvane {

namespace {

constexpr char mark_start = '\x1b';

}  // namespace

std::string option_mark(char family, int option) { return {mark_start, family, static_cast<char>('0' + option)}; }

std::string with_option_names(std::string_view message, char family, std::span<std::string_view const> names) {
    std::string worded;
    worded.reserve(message.size());
    for (std::size_t k = 0; k < message.size(); ++k) {
        if (message[k] == mark_start && k + 2 < message.size() && message[k + 1] == family) {
            // A byte below '0' gives a negative difference, which becomes a huge index and fails
            // the bound.
            std::size_t const option = static_cast<unsigned char>(message[k + 2]) - static_cast<unsigned char>('0');
            if (option < names.size()) {
                worded += names[option];
                k += 2;
                continue;
            }
        }
        worded += message[k];
    }
    return worded;
}

}  // namespace corvane
