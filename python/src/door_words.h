#pragma once

#include <string>
#include <string_view>

namespace corvane::python {

// A message of the library in Python's words: every option it names by
// identity named as the package takes it, the keyword argument
// (separating_distance, line_width, u=).
std::string in_python_words(std::string_view message);

}  // namespace corvane::python
