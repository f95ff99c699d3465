// NetCDF-4 files are read in a child process: what the library does to a
// damaged file there becomes a refusal, and a caller that gives up ends the
// read at once.

#include <atomic>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"
#include "support/sanitizer_build.h"

namespace corvane::testing {
namespace {

TEST(NetCdf4Process, ACrashOfTheLibraryIsARefusalNamingTheFile) {
    std::string const path = data_file("nc4_damaged_crash.nc");
    formats::FieldReadResult const read = formats::read_field(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error,
              "cannot read '" + path + "': the NetCDF-4 library failed on this file (" + netcdf4_crash_reason + ")");
}

TEST(NetCdf4Process, AnInterruptionEndsAReadThatWouldNotEnd) {
    // Asked while the child loops: the first answers are no, then yes.
    std::atomic<int> asked = 0;
    formats::ReadOptions options;
    options.interrupted = [&] { return ++asked > 3; };
    auto const start = std::chrono::steady_clock::now();
    formats::FieldReadResult const read = formats::read_field(data_file("nc4_damaged_loop.nc"), options);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error, "interrupted");
    EXPECT_EQ(asked, 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(NetCdf4Process, AHealthyReadIsNotInterrupted) {
    formats::ReadOptions options;
    options.interrupted = [] { return false; };
    formats::FieldReadResult const read = formats::read_field(data_file("common_field.nc"), options);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.field->x_samples(), 21);
}

}  // namespace
}  // namespace corvane::testing
