#pragma once

#include <cstdio>
#include <cstdlib>

// A violated property: say which, then abort so that libFuzzer keeps the
// input as a crash.
#define CORVANE_FUZZ_CHECK(condition, ...)                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition);                       \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fprintf(stderr, "\n");                                                                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
