#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/place_arguments.h"

namespace corvane::cli {

using OptionValues = std::span<std::string_view const>;

// What an option takes after its name.
enum class Takes { nothing, value, two_values };

// Stores an option's values (as many as it takes); returns the message of a
// bad one, or "". Options of the library are named in it by identity.
using OptionHandler = std::string (*)(PlaceArguments& arguments, std::string_view name, OptionValues values);

struct OptionDescriptor {
    std::string_view name;
    Takes takes;
    char const* what;  // completes "NAME needs ..."
    bool once;         // refused when given again
    OptionHandler handle;
};

// Every option but --help, --version and "--", with its handler.
std::span<OptionDescriptor const> option_descriptors();

}  // namespace corvane::cli
