// Inputs without an end, and files far beyond what can be held, end with a
// message naming the file and the limit; nothing is written.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/sanitizer_build.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::built_with_address_sanitizer;
using testing::ChildOptions;
using testing::ChildResult;
using testing::run_child;
using testing::TempDir;

// Runs the program on inputs around and far beyond its size limit, and with limits that are not
// sizes, and compares its exit status and standard error to the letter. Each table row gives
// arguments, environment and standard input with placeholders for paths; the parameterized test
// fills these in from its own temporary folder, runs the child and checks the outcome. A separate
// test takes a huge sparse file and sets no limit itself. Message endings shared by several rows
// are kept as constants, so a change of the program's wording has to be followed here.
std::string const advice = "; CORVANE_MAX_INPUT_BYTES raises the limit";

// A 2 x 2 field of 20 bytes.
std::string const small_field = "2 2\n1 0\n1 0\n1 0\n1 0\n";

using Environment = std::vector<std::pair<std::string, std::string>>;

struct LimitCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    char const* name;
    // "@small" stands for the 20-byte field, "@out" for an output in the test's folder.
    std::vector<std::string> args;
    Environment env;
    // What the child reads as standard input; rows that do not read it give /dev/null.
    std::string stdin_path;
    // 0 when it places, 1 when the input passes the limit, 2 when the limit itself is not a usable
    // size.
    int exit_code;
    std::string message;  // the whole of standard error, without "corvane-place: "; "" when it places
};

class InputLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(InputLimit, RefusesWhatPassesTheLimitAndWritesNothing) {
    // The placeholders are filled in copies of the strings, since the file paths are known only
    // once the folder exists.
    LimitCase c = GetParam();
    TempDir const dir;
    std::string const small = dir.file("small.vec");
    testing::write_file(small, small_field);
    // "@small" is replaced inside a longer text too, because messages quote the path: "'@small' is
    // 20 bytes" becomes "'<folder>/small.vec' is 20 bytes". "@out" counts only as a whole
    // argument.
    auto const substituted = [&](std::string text) {
        if (std::size_t const at = text.find("@small"); at != std::string::npos) text.replace(at, 6, small);
        if (text == "@out") text = dir.file("out.stl");
        return text;
    };
    ChildOptions options;
    for (std::string const& arg : c.args) options.args.push_back(substituted(arg));
    options.args.push_back("--quiet");
    options.env = c.env;
    options.stdin_path = substituted(c.stdin_path);
    ChildResult const run = run_child(dir, options);
    // An endless input must end by the program's own refusal, not by a signal that stops the
    // child.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // An empty message marks a row that places: with --quiet, standard error must then hold
    // nothing at all.
    if (c.message.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err, "corvane-place: " + substituted(c.message) + "\n");
        EXPECT_FALSE(fs::exists(dir.file("out.stl")));
    }
}

// The setting's name goes before this and the rejected value in quotes after it, so the option and
// the environment variable share one wording.
std::string const bad_size = "must be a size in bytes such as 8589934592 or 8G, got ";

// The 20-byte field fixes the boundary: a limit of 19 refuses it, a limit of 20 lets it through,
// so the limit is inclusive. That second row also sets the environment to 10, which shows that the
// option wins. Suffixes are powers of 1024: 512K is 512 * 1024 = 524288. Both "--max-input-bytes
// N" and "--max-input-bytes=N" are covered.
INSTANTIATE_TEST_SUITE_P(
    Table, InputLimit,
    ::testing::Values(LimitCase{"endless_device",
                                {"/dev/zero", "--stl", "@out"},
                                {{"CORVANE_MAX_INPUT_BYTES", "1M"}},
                                "/dev/null",
                                1,
                                "'/dev/zero' passes the input limit of 1048576 bytes (1 MiB)" + advice},
                      LimitCase{"endless_standard_input",
                                {"-", "--stl", "@out", "--max-input-bytes", "2M"},
                                {},
                                "/dev/zero",
                                1,
                                "standard input passes the input limit of 2097152 bytes (2 MiB)" + advice},
                      LimitCase{"endless_dev_stdin",
                                {"/dev/stdin", "--stl", "@out", "--max-input-bytes=512K"},
                                {},
                                "/dev/urandom",
                                1,
                                "'/dev/stdin' passes the input limit of 524288 bytes (512 KiB)" + advice},
                      LimitCase{"file_over_a_lowered_limit",
                                {"@small", "--stl", "@out", "--max-input-bytes", "19"},
                                {},
                                "/dev/null",
                                1,
                                "'@small' is 20 bytes, more than the input limit of 19 bytes" + advice},
                      LimitCase{"option_raises_the_environments_limit",
                                {"@small", "--stl", "@out", "--max-input-bytes", "20"},
                                {{"CORVANE_MAX_INPUT_BYTES", "10"}},
                                "/dev/null",
                                0,
                                ""},
                      LimitCase{"field_on_standard_input", {"-", "--stl", "@out"}, {}, "@small", 0, ""},
                      LimitCase{"zero_limit",
                                {"@small", "--max-input-bytes", "0"},
                                {},
                                "/dev/null",
                                2,
                                "--max-input-bytes " + bad_size + "'0'"},
                      LimitCase{"limit_not_a_size",
                                {"@small", "--max-input-bytes=lots"},
                                {},
                                "/dev/null",
                                2,
                                "--max-input-bytes " + bad_size + "'lots'"},
                      LimitCase{"environment_not_a_size",
                                {"@small"},
                                {{"CORVANE_MAX_INPUT_BYTES", "8 G"}},
                                "/dev/null",
                                2,
                                "CORVANE_MAX_INPUT_BYTES " + bad_size + "'8 G'"}),
    [](auto const& info) { return std::string(info.param.name); });

// 100 GiB of nothing, as `truncate -s 100G` makes it, under a ceiling of
// 200 MB of address space: the size alone refuses it, nothing is allocated.
TEST(InputLimitFile, RefusesAHugeSparseFileBeforeAllocating) {
    TempDir const dir;
    std::string const big = dir.file("big.vec");
    // resize_file needs a file that exists, so an empty one is made first.
    testing::write_file(big, "");
    // The shift is done in 64 bits, as 100 << 30 = 107374182400 does not fit an int. Growing the
    // file this way leaves a hole on file systems that support one, so the disk need not hold 100
    // GiB.
    fs::resize_file(big, std::uintmax_t{100} << 30);
    ChildOptions options;
    options.args = {big, "--stl", dir.file("out.stl")};
    // AddressSanitizer reserves terabytes of address space for its shadow,
    // so a sanitizer build runs without the ceiling (the message still shows
    // that the size alone refused the file).
    if (!built_with_address_sanitizer) options.address_space = rlim_t{200'000} * 1024;
    ChildResult const run = run_child(dir, options);
    EXPECT_EQ(run.exit_code, 1);
    // The test passes neither the option nor the variable, so the 4 GiB here is the limit the
    // program applies without them.
    EXPECT_EQ(run.err, "corvane-place: '" + big +
                           "' is 107374182400 bytes (100 GiB), more than the input limit of 4294967296 bytes (4 GiB)" +
                           advice + "\n");
    EXPECT_FALSE(fs::exists(dir.file("out.stl")));
}

}  // namespace
}  // namespace corvane
