// A run stopped by a signal while it writes leaves no temporary behind,
// changes no existing file, and still ends by that signal.

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildResult;
using testing::read_file;
using testing::run_child;
using testing::TempDir;
using testing::write_file;

// The files of `dir` but the captured streams of the child.
std::vector<std::string> files_in(fs::path const& dir) {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir))
        if (!entry.path().filename().string().starts_with(".child.")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool a_temporary_is_being_written(fs::path const& dir) {
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".tmp" && entry.file_size(ec) > 0) return true;
    return false;
}

class InterruptedWrite : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedWrite, RemovesTheTemporariesAndEndsByTheSignal) {
    int const signal = GetParam();
    TempDir const dir;
    write_file(dir.file("kept.svg"), "previous\n");
    // At the smallest distance the turbulence example makes a tapered SVG of
    // about 80 MB: long enough to be caught while it is written.
    ChildOptions options;
    options.args = {std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec",
                    "--quiet",
                    "--separating-distance",
                    "0.512",
                    "--stl",
                    dir.file("new.stl"),
                    "--svg-tapered",
                    dir.file("kept.svg")};
    bool sent = false;
    options.signal_when = [&] {
        sent = sent || a_temporary_is_being_written(dir.path());
        return sent ? signal : 0;
    };
    ChildResult const run = run_child(dir, options);
    ASSERT_TRUE(sent) << "the run ended before it wrote: " << run.err;
    EXPECT_EQ(run.signal, signal) << "exit status " << run.exit_code << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir.file("kept.svg")), "previous\n");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"kept.svg"});
}

std::size_t temporaries_in(fs::path const& dir) {
    std::error_code ec;
    std::size_t count = 0;
    for (auto const& entry : fs::directory_iterator(dir, ec)) count += entry.path().extension() == ".tmp";
    return count;
}

// All 80 outputs are staged before any is put in place: the signal comes
// once more than 72 temporaries exist, however the program keeps their list.
TEST(InterruptedWriteOfManyOutputs, RemovesEveryTemporary) {
    TempDir const dir;
    ChildOptions options;
    options.args = {std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec", "--quiet", "--separating-distance", "4",
                    "--taper"};
    for (int k = 1; k <= 80; ++k)
        options.args.insert(options.args.end(), {"-o", dir.file("f" + std::to_string(k) + ".svg")});
    bool sent = false;
    options.signal_when = [&] {
        sent = sent || temporaries_in(dir.path()) > 72;
        return sent ? SIGTERM : 0;
    };
    ChildResult const run = run_child(dir, options);
    ASSERT_TRUE(sent) << "the run ended before it staged its outputs: " << run.err;
    EXPECT_EQ(run.signal, SIGTERM) << "exit status " << run.exit_code << ": " << run.err;
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWrite, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](auto const& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace corvane
