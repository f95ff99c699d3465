#pragma once

#include <string>
#include <string_view>

namespace corvane::formats::detail {

// "" when the bytes are not a classic NetCDF file or its header's counts fit
// in the file; else what does not fit (without the file's name).
std::string check_classic_header(std::string_view bytes);

}  // namespace corvane::formats::detail
