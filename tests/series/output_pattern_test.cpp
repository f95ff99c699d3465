// Per-frame output names: the printf forms of one whole number, read by the
// program itself, and every other '%' refused.

#include <string>

#include <gtest/gtest.h>

#include "series/output_pattern.h"

namespace corvane::testing {
namespace {

TEST(OutputPattern, NamesEachFrameAsPrintfWouldAnInt) {
    struct Case {
        char const* pattern;
        std::size_t frame;
        char const* name;
    } const cases[] = {
        {"f%04d.png", 7, "f0007.png"},       {"f%d.png", 12, "f12.png"},
        {"f%3d.png", 5, "f  5.png"},         {"%d", 0, "0"},
        {"a%%b%02d%%.vtk", 3, "a%b03%.vtk"}, {"f%02d.png", 123, "f123.png"},
    };
    for (Case const& c : cases) {
        series::OutputPattern const pattern = series::parse_output_pattern(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error;
        EXPECT_EQ(pattern.name_of(c.frame), c.name) << c.pattern;
    }
}

TEST(OutputPattern, RefusesEveryOtherPercent) {
    for (char const* bad : {"f.png", "f%s.png", "f%d%d.png", "f%", "f%-4d.png", "f%ld.png", "f%n.png", "f%100d.png"})
        EXPECT_FALSE(series::parse_output_pattern(bad)) << bad;
}

}  // namespace
}  // namespace corvane::testing
