// corvane-place's progress line: on a terminal's standard error only, never
// with --quiet, and gone before the summary is written.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::TempDir;

// What a run on the pseudo-terminal leaves behind. The exit code stays -1 when no terminal could
// be set up, and is -1 again when a signal ended the child, so a test that asserts 0 stops in both
// cases.
struct TerminalRun {
    int exit_code = -1;
    std::string err;  // all the terminal received
};

// Runs corvane-place with standard error on a pseudo-terminal (standard
// output to /dev/null) and the progress line's delay set to `after` seconds.
TerminalRun on_terminal(std::vector<std::string> args, char const* after) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The slave end can be opened only after grantpt and unlockpt have succeeded.
    int const master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    // Copied because ptsname returns a buffer that a later call may overwrite.
    std::string const slave_name = ptsname(master);
    std::vector<std::string> argv_text{CORVANE_PLACE_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv_text, which must neither grow nor go away
    // before execv. The closing null pointer marks the end of the array for execv.
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t const pid = fork();
    if (pid == 0) {
        // The child opens the slave by name, so the parent never holds that end. Were it open in
        // the parent too, the read loop below would not end when the child does.
        int const slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        int const null = open("/dev/null", O_RDWR);
        // _exit leaves without running the exit handlers or flushing the stream buffers that fork
        // copied from the test process. Codes 125 (no terminal or null device) and 126 (execv
        // failed) tell these failures apart in a failed assertion.
        if (slave < 0 || null < 0) _exit(125);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        setenv("CORVANE_PROGRESS_AFTER", after, 1);
        setenv("TERM", "xterm", 1);
        execv(argv[0], argv.data());
        _exit(126);
    }
    TerminalRun run;
    char buffer[4096];
    for (;;) {
        // The terminal is drained before waitpid. In the other order a child that filled the
        // terminal's buffer would block in its write while the parent waited for its exit.
        ssize_t const n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.err.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EIO once the child has closed the terminal's last end
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string const field = std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec";

TEST(ProgressLine, ShowsOnATerminalAndIsErasedBeforeTheSummary) {
    TempDir dir;
    TerminalRun const run = on_terminal({field, "-o", dir.file("f.png")}, "0");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::size_t const line = run.err.find("\rcorvane-place: ");
    ASSERT_NE(line, std::string::npos) << run.err;
    std::size_t const summary = run.err.find("placed ");
    ASSERT_NE(summary, std::string::npos) << run.err;
    // Both searches return the first match, so this compares the first drawing of the line with
    // the first "placed ".
    EXPECT_LT(line, summary);
    // Erased (carriage return, erase to the end of the line) right before it.
    EXPECT_EQ(run.err.substr(summary - 4, 4), "\r\x1b[K") << run.err;
    EXPECT_EQ(run.err.find("\rcorvane-place: ", summary), std::string::npos);
}

struct SilentCase {
    char const* name;
    std::vector<std::string> args;
    char const* after;
};

class ProgressLineSilent : public ::testing::TestWithParam<SilentCase> {};

TEST_P(ProgressLineSilent, DrawsNoLine) {
    TempDir dir;
    std::vector<std::string> args{field, "-o", dir.file("f.txt")};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    TerminalRun const run = on_terminal(args, GetParam().after);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // A carriage return alone would prove nothing here, since a terminal by default turns each
    // newline into carriage return and newline. Only one directly followed by the program's name
    // counts as the progress line.
    EXPECT_EQ(run.err.find('\r' + std::string("corvane-place")), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\x1b"), std::string::npos) << run.err;
}

// The first case has the delay at 0, so only --quiet can keep the line away. The second has no
// option, so only the 30 second delay can.
INSTANTIATE_TEST_SUITE_P(Table, ProgressLineSilent,
                         ::testing::Values(SilentCase{"Quiet", {"--quiet"}, "0"},
                                           SilentCase{"QuickerThanTheDelay", {}, "30"}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(ProgressLine, NeverOnAStandardErrorThatIsNoTerminal) {
    TempDir dir;
    testing::ChildResult const run =
        testing::run_child(dir, {.args = {field, "-o", dir.file("f.png")}, .env = {{"CORVANE_PROGRESS_AFTER", "0"}}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // With no terminal to add carriage returns to the newlines, a single one in the output is
    // already a failure.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("placed "), std::string::npos);
}

}  // namespace
}  // namespace corvane
