// corvane-place --mode and --report, run as a program.

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::read_file;
using testing::TempDir;

struct RunResult {
    // Stays at -1 unless a normal exit is seen, a value that matches neither the 0 nor the 2 the
    // tests expect.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs corvane-place on `args` through the shell (every argument quoted).
RunResult place(TempDir const& dir, std::vector<std::string> const& args) {
    // Single quotes keep spaces and shell characters literal. An argument must not hold a single
    // quote itself, since that would end the quoting early.
    std::string command = std::string("'") + CORVANE_PLACE_BINARY + "'";
    for (std::string const& arg : args) command += " '" + arg + "'";
    // The names are fixed, so a second run in the same folder overwrites both files. The texts are
    // copied into the result, so an earlier RunResult stays valid.
    std::string const out = dir.file("run.out"), err = dir.file("run.err");
    command += " >'" + out + "' 2>'" + err + "'";
    int const status = std::system(command.c_str());
    RunResult run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

std::string const field = std::string(CORVANE_EXAMPLES_DIR) + "/turbulence.vec";

struct UsageCase {
    char const* name;
    std::vector<std::string> args;
    char const* message;
};

class ModeReportUsage : public ::testing::TestWithParam<UsageCase> {};

// The whole of standard error is compared, so a log line or a second message beside the expected
// one would fail the case.
TEST_P(ModeReportUsage, ExitsWithTwoAndNamesTheProblem) {
    TempDir dir;
    std::vector<std::string> args{field};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    RunResult const run = place(dir, args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, std::string("corvane-place: ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeReportUsage,
    ::testing::Values(
        UsageCase{"unknown_mode", {"--mode", "sideways"}, "--mode must be classic or even, got 'sideways'"},
        UsageCase{"empty_mode", {"--mode="}, "--mode needs a value"},
        UsageCase{"mode_twice", {"--mode", "even", "--mode=classic"}, "--mode is given more than once"},
        UsageCase{"report_with_value", {"--report=yes"}, "--report takes no value"}),
    [](auto const& info) { return std::string(info.param.name); });

class ModeReportCli : public ::testing::Test {
protected:
    // The ASCII placement file of a run with `args`.
    std::string placement(std::vector<std::string> args) {
        // Successive calls in one test reuse this file; callers compare the returned strings, not
        // the files.
        std::string const out = dir_.file("placement.stl");
        args.insert(args.begin(), field);
        args.insert(args.end(), {"--quiet", "--stl", out});
        RunResult const run = place(dir_, args);
        // ASSERT_EQ needs a function returning void, so a failed run is recorded here and the
        // helper still returns what it can read.
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return read_file(out);
    }

    TempDir dir_;
};

TEST_F(ModeReportCli, ClassicIsTheDefaultAndEvenItsOwnPlacementAtRatioOne) {
    std::string const plain = placement({});
    EXPECT_EQ(placement({"--mode", "classic"}), plain);
    std::string const even = placement({"--mode=even"});
    EXPECT_NE(even, plain);
    // Ratio 1 must reproduce the even run that names no ratio, and 1.6 must differ from it, which
    // shows that the option takes effect in even mode.
    EXPECT_EQ(placement({"--mode", "even", "--saturation-ratio", "1"}), even);
    EXPECT_NE(placement({"--mode", "even", "--saturation-ratio", "1.6"}), even);
}

// The figures go to standard error, one "name value" line each, after the
// progress log; the placement's files do not change.
TEST_F(ModeReportCli, ReportPrintsTheFiguresOnStandardError) {
    std::string const out = dir_.file("report.stl");
    RunResult const run = place(dir_, {field, "--mode", "even", "--report", "--quiet", "--stl", out});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(out), placement({"--mode", "even"}));
    std::istringstream lines(run.err);
    std::vector<std::string> names;
    // Tokens are read in pairs, so a stray word shifts the names that follow and the list
    // comparison below fails. A value must contain a digit, which rules out "none", "inf" and
    // "nan".
    for (std::string name, value; lines >> name >> value;) {
        names.push_back(name);
        EXPECT_NE(value.find_first_of("0123456789"), std::string::npos) << name << ' ' << value;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"lines", "mean_len", "short_frac", "sp_med", "sp_p5", "cov_max",
                                               "cov_p99", "dir_err", "self_close", "density_energy", "loop_gap"}));
}

// A field without flow leaves only lone seeds: no line, so no distance or
// direction to measure, and no infinite or NaN figure either.
TEST_F(ModeReportCli, ReportOnAnEmptyPlacementHasNothingToMeasure) {
    std::string const still = dir_.file("still.vec");
    // Nine (0, 0) vectors for the 3 x 3 grid.
    testing::write_file(still, "3 3\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    RunResult const run = place(dir_, {still, "--report", "--quiet"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // --quiet silences the log but neither the notice about a missing output nor the report. The
    // count is still a number, 0, while the other figures read "none".
    EXPECT_EQ(run.err,
              "corvane-place: nothing written: name an output with -o FILE (see --help)\n"
              "lines 0\nmean_len none\nshort_frac none\nsp_med none\nsp_p5 none\ncov_max none\ncov_p99 none\n"
              "dir_err none\nself_close none\ndensity_energy none\nloop_gap none\n");
}

}  // namespace
}  // namespace corvane
