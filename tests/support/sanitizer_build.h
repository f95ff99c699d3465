#pragma once

// Whether this build has AddressSanitizer. The build of a test is the build
// of the programs it runs, whose memory use and crashes the sanitizer
// changes: it reserves far more address space, and it aborts at a bad access
// that would otherwise end the program with a segmentation fault.

namespace corvane::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool built_with_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool built_with_address_sanitizer = true;
#else
inline constexpr bool built_with_address_sanitizer = false;
#endif
#else
inline constexpr bool built_with_address_sanitizer = false;
#endif

// How a crash of the NetCDF-4 reader program reads in its refusal.
inline constexpr char const* netcdf4_crash_reason =
    built_with_address_sanitizer ? "it crashed: aborted" : "it crashed: segmentation fault";

}  // namespace corvane::testing
