#pragma once

#include <span>
#include <string>
#include <string_view>

// Messages that name an option by its identity rather than by one door's
// spelling of it: the command line says --u, the Python package u=, the
// desktop program the field of its dialog. A message holds a mark where a
// name goes, and the door that shows it puts in its own names, so that no
// door has to rewrite another's words.
//
// A mark is three bytes: ESC, the letter of the option's family (each set of
// options has its own) and '0' plus the option's number in that family.

namespace corvane {

std::string option_mark(char family, int option);

// `message` with every mark of `family` replaced by names[option]; marks of
// other families, and marks past the end of `names`, stay as they are.
std::string with_option_names(std::string_view message, char family, std::span<std::string_view const> names);

}  // namespace corvane
