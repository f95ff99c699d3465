// NetCDF-4 files are read in a child process: what the library does to a
// damaged file there becomes a refusal, and a caller that gives up ends the
// read at once. One reader serves the reads that follow, from any thread; a
// forked copy of the caller starts its own.

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The reader program running as a child of this process, or 0.
pid_t reader_process() {
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid = 0; children >> pid;) {
            std::string name;
            std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> name;
            if (name.starts_with("corvane-netcdf4")) return pid;
        }
    }
    return 0;
}

std::vector<Vector2> samples_of(std::string const& file, formats::ReadOptions const& options = {}) {
    formats::FieldReadResult const read = formats::read_field(data_file(file), options);
    if (!read) {
        ADD_FAILURE() << read.error;
        return {};
    }
    return read.field->samples();
}

bool same(std::vector<Vector2> const& a, std::vector<Vector2> const& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector2)) == 0;
}

TEST(NetCdf4Process, ReadsInARowShareOneReaderUntilItFails) {
    std::vector<Vector2> const first = samples_of("common_field.nc");
    ASSERT_EQ(first.size(), 21u * 21u);
    pid_t const reader = reader_process();
    ASSERT_NE(reader, 0);
    EXPECT_TRUE(same(samples_of("common_field.nc"), first));
    EXPECT_EQ(reader_process(), reader);

    ASSERT_FALSE(formats::read_field(data_file("nc4_damaged_crash.nc")));
    EXPECT_TRUE(same(samples_of("common_field.nc"), first));
    EXPECT_NE(reader_process(), reader);
    EXPECT_NE(reader_process(), 0);
}

TEST(NetCdf4Process, ThreadsReadAtOnce) {
    formats::ReadOptions chosen;
    chosen.indices = {{"time", 1}, {"depth", 2}};
    std::vector<Vector2> const common = samples_of("common_field.nc"), other = samples_of("nc_netcdf4.nc", chosen);
    ASSERT_FALSE(same(common, other));
    auto reads = [&](bool common_first) {
        for (int k = 0; k < 20; ++k) {
            if ((k % 2 == 0) == common_first) EXPECT_TRUE(same(samples_of("common_field.nc"), common));
            else EXPECT_TRUE(same(samples_of("nc_netcdf4.nc", chosen), other));
        }
    };
    std::thread one(reads, true), two(reads, false);
    one.join();
    two.join();
}

TEST(NetCdf4Process, AForkedCopyReadsWithAReaderOfItsOwn) {
    // The parent's reader is busy, and its turn taken, in another thread.
    std::atomic<bool> reading = false, stop = false;
    std::thread busy([&] {
        formats::ReadOptions options;
        options.interrupted = [&] {
            reading = true;
            return stop.load();
        };
        EXPECT_EQ(formats::read_field(data_file("nc4_damaged_loop.nc"), options).error, "interrupted");
    });
    while (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid_t const copy = ::fork();
    if (copy == 0) {
        ::alarm(30);  // a copy waiting for the parent's reader would wait for ever
        formats::FieldReadResult const read = formats::read_field(data_file("common_field.nc"));
        ::_exit(read && read.field->x_samples() == 21 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(copy, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    stop = true;
    busy.join();
    EXPECT_EQ(samples_of("common_field.nc").size(), 21u * 21u);
}

}  // namespace
}  // namespace corvane::testing
