// corvane-place on NetCDF-4 files on which the NetCDF library itself crashes
// or never ends (tools/write_damaged_netcdf4_fixtures.py): one message naming
// the file and why, exit status 1, no output written.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// One damaged file, the environment to read it under, and the text expected in parentheses at the
// end of the message.
struct LibraryFailure {
    char const* fixture;
    std::vector<std::pair<std::string, std::string>> env;
    char const* reason;
};

TEST(DamagedNetCdf4Cli, TheLibrarysFailureIsOneMessageNamingTheFile) {
    // The looping file runs under two limits, one of them a fraction, to show that the limit is
    // taken from the environment and printed as "1" and "0.5", without trailing zeros.
    for (LibraryFailure const& failure : {
             LibraryFailure{"nc4_damaged_crash.nc", {}, netcdf4_crash_reason},
             LibraryFailure{"nc4_damaged_loop.nc", {{"CORVANE_NETCDF4_SECONDS", "1"}}, "it took longer than 1 s"},
             LibraryFailure{"nc4_damaged_loop.nc", {{"CORVANE_NETCDF4_SECONDS", "0.5"}}, "it took longer than 0.5 s"},
         }) {
        // A new folder for each case, so that an out.svg found below can only come from this run.
        TempDir const dir;
        std::string const input = std::string(CORVANE_FORMATS_DATA_DIR) + "/" + failure.fixture;
        std::string const output = dir.file("out.svg");
        ChildOptions options;
        options.args = {input, "--index", "time=1", "--svg", output};
        options.env = failure.env;
        // No signal_when is set, so run_child waits without a limit: the test ends only if the
        // program stops the endless read itself.
        ChildResult const run = run_child(dir, options);
        EXPECT_EQ(run.exit_code, 1) << failure.fixture;
        EXPECT_EQ(run.err, "corvane-place: cannot read '" + input + "': the NetCDF-4 library failed on this file (" +
                               failure.reason + ")\n");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST(DamagedNetCdf4Cli, ATimeLimitThatIsNoNumberIsRefused) {
    TempDir const dir;
    std::string const input = std::string(CORVANE_FORMATS_DATA_DIR) + "/common_field.nc";
    // Besides plain text, the list holds zero, a negative, the non-finite values that number
    // parsers commonly accept, and "2s", which would pass if only its leading digits were read.
    for (char const* limit : {"soon", "0", "-3", "inf", "nan", "2s"}) {
        ChildOptions options;
        options.args = {input, "--svg", dir.file("out.svg")};
        options.env = {{"CORVANE_NETCDF4_SECONDS", limit}};
        ChildResult const run = run_child(dir, options);
        EXPECT_EQ(run.exit_code, 1) << limit;
        EXPECT_EQ(run.err,
                  "corvane-place: " + input + ": CORVANE_NETCDF4_SECONDS=" + limit + " is not a number of seconds\n");
    }
}

}  // namespace
}  // namespace corvane::testing
