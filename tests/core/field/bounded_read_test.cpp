/*
 * Exercises read_bounded on regular files, an endless device, a pipe, standard input and paths
 * that cannot be opened, then the parsing of sizes and the choice of the limit. Refusals are
 * checked by their full message, so the wording and the sizes printed in it are part of what is
 * fixed here. Some tests change state of the whole process: descriptor 0, the environment variable
 * and the limit set in code. Each puts back or clears what it changed before it ends, since later
 * tests in the same process would see it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "field/bounded_read.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// The tail shared by the messages about passing the limit; an interruption or a failed open does
// not carry it.
std::string const advice = "; CORVANE_MAX_INPUT_BYTES raises the limit";

TEST(BoundedRead, ReadsARegularFileUpToTheLimitExactly) {
    TempDir const folder;
    std::string const path = folder.file("ten.txt");
    corvane::testing::write_file(path, "0123456789");

    BoundedRead const whole = read_bounded(path, 10);
    ASSERT_TRUE(whole) << whole.error;
    EXPECT_EQ(whole.bytes, "0123456789");

    // One byte under the size is enough to refuse, and no partial content comes back. The message
    // can state 10 bytes because a regular file has a known size; the device and pipe messages
    // below only say that the limit was passed.
    BoundedRead const over = read_bounded(path, 9);
    EXPECT_FALSE(over);
    EXPECT_EQ(over.bytes, "");
    EXPECT_EQ(over.error, "'" + path + "' is 10 bytes, more than the input limit of 9 bytes" + advice);
}

// A sparse file of 100 GiB takes no room on disk; reading it would take 100 GiB
// of memory. It is refused from its size, with the default limit.
TEST(BoundedRead, RefusesAHugeRegularFileFromItsSize) {
    TempDir const folder;
    std::string const path = folder.file("big.vec");
    corvane::testing::write_file(path, "");
    // The 64-bit operand is needed: 100 * 2^30 = 107374182400 does not fit in a 32-bit int.
    std::filesystem::resize_file(path, std::uint64_t{100} << 30);

    BoundedRead const read = read_bounded(path, default_input_size_limit);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error, "'" + path +
                              "' is 107374182400 bytes (100 GiB), more than the input limit of 4294967296 "
                              "bytes (4 GiB)" +
                              advice);
}

TEST(BoundedRead, StopsAnEndlessDeviceOncePastTheLimit) {
    BoundedRead const read = read_bounded("/dev/zero", 3u << 20);
    EXPECT_FALSE(read);
    // The buffer may exceed the limit by 64 bytes at most, here 3145728 + 64 = 3145792, so growth
    // by plain doubling past the limit would fail.
    EXPECT_EQ(read.bytes.capacity() <= (3u << 20) + 64, true) << "the buffer grew past the limit";
    EXPECT_EQ(read.error, "'/dev/zero' passes the input limit of 3145728 bytes (3 MiB)" + advice);
}

// Asked between chunks, an interruption abandons an endless read at once.
TEST(BoundedRead, AnInterruptionAbandonsTheRead) {
    int asked = 0;
    // The callback answers false once and then true. A final count of 2 shows that it is not asked
    // again after it has said stop.
    BoundedRead const read = read_bounded("/dev/zero", 3u << 20, [&asked] { return ++asked == 2; });
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error, "interrupted");
    EXPECT_EQ(asked, 2);
}

// A pipe delivers its bytes in pieces and has no size: the reader gathers
// them across several chunks and stops only at the end or at the limit.
TEST(BoundedRead, ReadsAPipeInChunks) {
    std::string const sent(300'000, 'v');
    // The first limit equals the bytes sent and must succeed; the second is one byte short, so
    // only the last byte passes it. 299999 / 1024 = 292.97, printed as 293 KiB.
    for (std::uint64_t const limit : {std::uint64_t{300'000}, std::uint64_t{299'999}}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // A pipe buffers far less than 300000 bytes by default, so writing them all before reading
        // would block for good; hence the thread.
        std::thread writer([&] {
            for (std::size_t at = 0; at < sent.size();) {
                ssize_t const n = write(ends[1], sent.data() + at, std::min<std::size_t>(7'000, sent.size() - at));
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            // The reader sees the end of the data only when the write end is closed; without this
            // the read that stays within its limit would wait forever.
            close(ends[1]);
        });
        std::string const path = "/dev/fd/" + std::to_string(ends[0]);
        BoundedRead const read = read_bounded(path, limit);
        // The read end stays open until the writer has finished, because writing to a pipe with no
        // reader raises SIGPIPE, which by default ends the process.
        writer.join();
        close(ends[0]);
        if (limit == sent.size()) {
            ASSERT_TRUE(read) << read.error;
            EXPECT_EQ(read.bytes, sent);
        } else {
            EXPECT_EQ(read.error, "'" + path + "' passes the input limit of 299999 bytes (293 KiB)" + advice);
        }
    }
}

TEST(BoundedRead, ReadsStandardInputForADash) {
    TempDir const folder;
    std::string const path = folder.file("in.txt");
    corvane::testing::write_file(path, "2 2 1 0 1 0 1 0 1 0\n");
    int const saved = dup(0);
    int const file = open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    dup2(file, 0);
    close(file);
    BoundedRead const read = read_bounded("-", 1000);
    // Standard input is restored before the assertions, since a failing ASSERT_TRUE returns from
    // the test at once.
    dup2(saved, 0);
    close(saved);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.bytes, "2 2 1 0 1 0 1 0 1 0\n");
}

TEST(BoundedRead, NamesTheSystemsReason) {
    TempDir const folder;
    EXPECT_EQ(read_bounded(folder.file("absent")).error,
              "cannot open '" + folder.file("absent") + "': No such file or directory");
    EXPECT_EQ(read_bounded(folder.path().string()).error,
              "cannot open '" + folder.path().string() + "': Is a directory");
}

struct SizeCase {
    char const* text;
    std::uint64_t bytes;  // 0: refused
};

TEST(BoundedRead, ParsesSizesAsUsersWriteThem) {
    // Suffixes count in powers of 1024, so 512K is 512 * 1024 = 524288. The single letter may be
    // in either case, but a lower-case b after it, a sign, a space or a fraction is refused, as is
    // a value of 2^64 or more.
    SizeCase const cases[] = {
        {"1", 1},
        {"4294967296", std::uint64_t{4} << 30},
        {"512K", 512u << 10},
        {"16m", 16u << 20},
        {"8G", std::uint64_t{8} << 30},
        {"8GiB", std::uint64_t{8} << 30},
        {"2TB", std::uint64_t{2} << 40},
        {"18446744073709551615", UINT64_MAX},
        {"", 0},
        {"0", 0},
        {"-5", 0},
        {"+5", 0},
        {"5 G", 0},
        {"5X", 0},
        {"5Gb", 0},
        {"1.5G", 0},
        {"18446744073709551616", 0},
        {"16777216T", 0},  // 2^24 * 2^40 = 2^64
    };
    for (SizeCase const& c : cases) {
        std::optional<std::uint64_t> const bytes = parse_byte_size(c.text);
        EXPECT_EQ(bytes.value_or(0), c.bytes) << "'" << c.text << "'";
    }
}

TEST(BoundedRead, TheLimitComesFromTheSetValueTheEnvironmentOrTheDefault) {
    unsetenv("CORVANE_MAX_INPUT_BYTES");
    EXPECT_EQ(input_size_limit(), default_input_size_limit);
    setenv("CORVANE_MAX_INPUT_BYTES", "64G", 1);
    EXPECT_EQ(input_size_limit(), std::uint64_t{64} << 30);
    EXPECT_EQ(input_limit_environment_error(), "");
    setenv("CORVANE_MAX_INPUT_BYTES", "lots", 1);  // not a size: the default holds
    EXPECT_EQ(input_size_limit(), default_input_size_limit);
    EXPECT_EQ(input_limit_environment_error(),
              "CORVANE_MAX_INPUT_BYTES must be a size in bytes such as 8589934592 or 8G, got 'lots'");
    // A limit set in code applies while the variable still holds 'lots'. Setting 0 withdraws it,
    // and the unusable variable then leads back to the default.
    set_input_size_limit(1000);
    EXPECT_EQ(input_size_limit(), 1000u);
    set_input_size_limit(0);
    EXPECT_EQ(input_size_limit(), default_input_size_limit);
    unsetenv("CORVANE_MAX_INPUT_BYTES");
}

}  // namespace
}  // namespace corvane
