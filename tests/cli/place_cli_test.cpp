/*
 * Runs corvane-place as a child process and checks what a user can observe: exit code, both output
 * streams and the files left in the folder. Tests on the fixture start with a fresh folder holding
 * one small field, so a directory listing shows whether a run added anything. Exit code 2 stands
 * for a wrong command line, 1 for a failure on input or output, and 0 for success. Two parsers
 * read the summary line and the ASCII placement into the same struct, so the counts the program
 * reports can be compared with the counts it wrote.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/examples.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildResult;
using testing::example_names;
using testing::example_path;
using testing::lines_of;
using testing::read_file;
using testing::run_child;
using testing::TempDir;
using testing::write_file;

// Runs corvane-place with `args`, standard output going to `stdout_path`
// (captured when empty).
ChildResult run_place(TempDir const& dir, std::vector<std::string> args, std::string stdout_path = "") {
    ChildOptions options;
    options.args = std::move(args);
    options.stdout_path = std::move(stdout_path);
    return run_child(dir, options);
}

// A 3 x 3 grid of (1, 0): a 512 x 512 domain of horizontal streamlines.
std::string const uniform_field = "3 3\n1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0\n";

// Sorted because a directory iterator gives its entries in no specified order, while the tests
// compare the list with a fixed one.
std::vector<std::string> files_in(fs::path const& dir) {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Filled from the summary line or from a placement file. The counts mean something only when found
// is true, because a parse that fails halfway can leave some of them set.
struct Summary {
    bool found = false;
    std::size_t streamlines = 0;
    std::size_t points = 0;
};

// The last line must read "placed N streamlines, M points in T s" exactly.
Summary summary_in(std::string const& text) {
    Summary summary;
    auto const lines = lines_of(text);
    if (lines.empty()) return summary;
    std::string const& line = lines.back();
    double seconds = -1.0;
    int consumed = 0;
    // sscanf does not count %n in its result, so three conversions are expected. If the text stops
    // matching before the final "s", %n is not reached, consumed stays 0 and the length comparison
    // fails; trailing text makes the line longer than consumed. A space in the format also matches
    // no space at all, so "placed12" would pass sscanf, and the starts_with and ends_with checks
    // are there to refuse such spellings. The test on seconds turns away negative values and NaN.
    if (std::sscanf(line.c_str(), "placed %zu streamlines, %zu points in %lf s%n", &summary.streamlines,
                    &summary.points, &seconds, &consumed) == 3 &&
        static_cast<std::size_t>(consumed) == line.size() && seconds >= 0.0 && line.starts_with("placed ") &&
        line.ends_with(" s"))
        summary.found = true;
    return summary;
}

// Streamline and point counts of an ASCII placement file, found by its layout.
Summary counts_of_ascii(std::string const& text) {
    // The layout is width, height and number of streamlines, then for each streamline its number
    // of points and that many coordinate pairs. For example, "512 512 1 2 0 0 5 5" gives 1
    // streamline and 2 points.
    std::istringstream in(text);
    double width = 0, height = 0;
    Summary counts;
    in >> width >> height >> counts.streamlines;
    // The stream is tested on each round so that a truncated file, or a count that is too large,
    // ends the loop instead of running on over a failed stream.
    for (std::size_t i = 0; i < counts.streamlines && in; ++i) {
        std::size_t n = 0;
        in >> n;
        counts.points += n;
        // Width and height serve as scratch variables here; the coordinates are read to move past
        // them and to check that they are numbers.
        for (std::size_t k = 0; k < n; ++k) in >> width >> height;
    }
    std::string rest;
    // The order matters: the stream must still be good after the last pair, and then one more read
    // must fail. Reaching the end of the text on the last number does not make the stream false,
    // so a file without a final newline also counts as complete.
    counts.found = static_cast<bool>(in) && !(in >> rest);
    return counts;
}

class PlaceCli : public ::testing::Test {
protected:
    void SetUp() override { write_file(field_, uniform_field); }

    // Must be declared before field_, whose initialiser calls it; members are initialised in order
    // of declaration.
    TempDir dir_;
    std::string const field_ = dir_.file("uniform.vec");
};

struct UsageCase {
    char const* name;
    std::vector<std::string> args;  // "@field" stands for a valid field file, "@out" for an output path
    char const* message;
};

// PlaceCli already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PlaceCliUsage : public PlaceCli, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PlaceCliUsage, ExitsWithTwoAndOneLineNamingTheProblem) {
    UsageCase const& c = GetParam();
    std::vector<std::string> args;
    // The table cannot hold real paths, since the folder is made anew for each test. A placeholder
    // is replaced only when it is the whole argument; names such as "a.vec" pass through as they
    // are.
    for (std::string const& arg : c.args)
        args.push_back(arg == "@field" ? field_ : arg == "@out" ? dir_.file("out") : arg);
    ChildResult const run = run_place(dir_, args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, std::string("corvane-place: ") + c.message + "\n");
    EXPECT_EQ(run.out, "");
    // An "@out" that had been created would appear in this list as "out".
    EXPECT_EQ(files_in(dir_.path()), std::vector<std::string>{"uniform.vec"}) << "nothing may be written";
}

// Several cases name a valid output or field beside the faulty option, so the refusal can only
// come from that option. The "nan" case matters because NaN compares false with both bounds: a
// check written as "below the minimum or above the maximum" would let it through. The repeated
// option is refused even though its two file names differ.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceCliUsage,
    ::testing::Values(
        UsageCase{"no_field", {}, "no field file given (try --help)"},
        UsageCase{"two_fields", {"a.vec", "b.vec"}, "only one field file may be given, got 'a.vec' and 'b.vec'"},
        UsageCase{"unknown_option", {"@field", "--colour", "red"}, "unknown option '--colour'"},
        UsageCase{"unknown_short_option", {"@field", "-q"}, "unknown option '-q'"},
        UsageCase{"missing_file_name", {"@field", "--eps"}, "--eps needs a file name"},
        UsageCase{"option_instead_of_file_name", {"@field", "--svg", "--quiet"}, "--svg needs a file name"},
        UsageCase{"empty_attached_value", {"@field", "--saturation-ratio="}, "--saturation-ratio needs a value"},
        UsageCase{"ratio_below_range",
                  {"@field", "--saturation-ratio", "0.5", "--stl", "@out"},
                  "--saturation-ratio must be a number between 1 and 10, got '0.5'"},
        UsageCase{"ratio_not_a_number",
                  {"@field", "--saturation-ratio=1.5x", "--stl", "@out"},
                  "--saturation-ratio must be a number between 1 and 10, got '1.5x'"},
        // 10 % of 512 is 51.2, 0.1 % is 0.512.
        UsageCase{"distance_above_range",
                  {"@field", "--separating-distance", "60", "--stl", "@out"},
                  "--separating-distance must be a number between 0.512 and 51.2, got '60'"},
        UsageCase{"percent_below_range",
                  {"@field", "--separating-percent", "0.05", "--stl", "@out"},
                  "--separating-percent must be a number between 0.1 and 10, got '0.05'"},
        UsageCase{"distance_and_percent",
                  {"@field", "--separating-distance", "12", "--separating-percent", "2"},
                  "--separating-distance and --separating-percent cannot be used together"},
        UsageCase{"sampling_step_fraction",
                  {"@field", "--sampling-step", "2.5", "--stl", "@out"},
                  "--sampling-step must be a whole number between 0 and 5, got '2.5'"},
        UsageCase{"sampling_step_above_range",
                  {"@field", "--sampling-step", "6"},
                  "--sampling-step must be a whole number between 0 and 5, got '6'"},
        UsageCase{"integration_step_zero",
                  {"@field", "--integration-step", "0"},
                  "--integration-step must be a number between 0.1 and 10, got '0'"},
        UsageCase{"integration_step_nan",
                  {"@field", "--integration-step", "nan"},
                  "--integration-step must be a number between 0.1 and 10, got 'nan'"},
        UsageCase{
            "repeated_option", {"@field", "--eps", "@out", "--eps", "other.eps"}, "--eps is given more than once"},
        UsageCase{"two_outputs_on_standard_output",
                  {"@field", "--eps", "-", "--stl", "-"},
                  "--eps and --stl both write to '-'"},
        UsageCase{"quiet_with_value", {"@field", "--quiet=yes"}, "--quiet takes no value"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(PlaceCli, TwoOutputsIntoOneFileAreRefused) {
    ChildResult const run = run_place(dir_, {field_, "--eps", dir_.file("x"), "--svg", dir_.file("x")});
    EXPECT_EQ(run.exit_code, 2);
    // Both options spell the path alike, so the message quotes it once.
    EXPECT_EQ(run.err, "corvane-place: --eps and --svg both write to '" + dir_.file("x") + "'\n");
}

TEST_F(PlaceCli, HelpAndVersion) {
    ChildResult const help = run_place(dir_, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: corvane-place FIELD.vec")) << help.out;
    EXPECT_EQ(help.err, "");
    ChildResult const version = run_place(dir_, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "corvane-place 1.0.0\n");
}

TEST_F(PlaceCli, MissingFieldFileIsAnInputFailure) {
    std::string const missing = dir_.file("no-such.vec");
    // The command line itself is valid, so this is exit code 1, not 2.
    ChildResult const run = run_place(dir_, {missing, "--stl", dir_.file("out.stl")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "corvane-place: cannot open '" + missing + "': No such file or directory\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(dir_.file("out.stl")));
}

TEST_F(PlaceCli, MalformedFieldIsReportedAndNothingIsWritten) {
    std::string const broken = dir_.file("broken.vec");
    write_file(broken, "3 3\n1 0 1 0\n");  // 9 pairs announced, 2 given
    // One output is new and the other already exists, so the test covers both creating a file and
    // overwriting one.
    write_file(dir_.file("old.eps"), "previous\n");
    ChildResult const run = run_place(dir_, {broken, "--stl", dir_.file("out.stl"), "--eps", dir_.file("old.eps")});
    EXPECT_EQ(run.exit_code, 1);
    // Only the start of the message is fixed, the program name and the path; the line count below
    // keeps the rest to a single line.
    EXPECT_TRUE(run.err.starts_with("corvane-place: " + broken + ": ")) << run.err;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_FALSE(fs::exists(dir_.file("out.stl")));
    EXPECT_EQ(read_file(dir_.file("old.eps")), "previous\n");
}

TEST_F(PlaceCli, UnwritableOutputFailsBeforeAnyFileIsWritten) {
    // The folder "missing" is not created, so this file cannot be opened. It stands between an
    // existing output and a new one, to show that neither neighbour is touched.
    std::string const unwritable = dir_.file("missing/x.eps");
    write_file(dir_.file("old.stl"), "previous\n");
    ChildResult const run =
        run_place(dir_, {field_, "--stl", dir_.file("old.stl"), "--eps", unwritable, "--vtk", dir_.file("new.vtk")});
    EXPECT_EQ(run.exit_code, 1);
    // Exact equality also shows that the placement did not start, because its log would have put
    // "256 256 first seed point" on this stream.
    EXPECT_EQ(run.err, "corvane-place: cannot write '" + unwritable + "': No such file or directory\n");
    EXPECT_EQ(run.out, "") << "the placement must not run";
    EXPECT_EQ(read_file(dir_.file("old.stl")), "previous\n");
    EXPECT_FALSE(fs::exists(dir_.file("new.vtk")));
}

// /dev/full accepts the open and refuses every write: the failure comes
// after the placement, while the files are written. The other outputs are
// written to temporaries but never put in place, whichever order they come in.
TEST_F(PlaceCli, WriteFailureOnADeviceIsReportedAndChangesNoFile) {
    write_file(dir_.file("old.stl"), "previous\n");
    ChildResult const run = run_place(
        dir_, {field_, "--quiet", "--stl", dir_.file("old.stl"), "--eps", "/dev/full", "--svg", dir_.file("new.svg")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "corvane-place: cannot write '/dev/full': No space left on device\n");
    EXPECT_EQ(read_file(dir_.file("old.stl")), "previous\n");
    EXPECT_FALSE(fs::exists(dir_.file("new.svg")));
    EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"old.stl", "uniform.vec"}))
        << "no temporary is left behind";
}

TEST_F(PlaceCli, WriteFailureOnStandardOutputIsReported) {
    // Here the failing device is standard output itself, so the message speaks of standard output
    // and not of "-".
    ChildResult const run = run_place(dir_, {field_, "--quiet", "--stl", "-"}, "/dev/full");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "corvane-place: cannot write standard output: No space left on device\n");
}

TEST_F(PlaceCli, WritesEveryFormatAndSummarises) {
    ChildResult const run = run_place(dir_, {field_, "--stl", dir_.file("p.stl"), "--eps", dir_.file("p.eps"),
                                             "--eps-tapered", dir_.file("t.eps"), "--svg", dir_.file("p.svg"),
                                             "--svg-tapered", dir_.file("t.svg"), "--vtk", dir_.file("p.vtk")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    auto const log = lines_of(run.err);
    // Two log lines and the summary; this also guards the two indexed reads below.
    ASSERT_GE(log.size(), 3u);
    // The centre of the 512 x 512 domain is the first seed.
    EXPECT_EQ(log[0], "256 256 first seed point");
    EXPECT_EQ(log[1], "creating the placement..");
    Summary const summary = summary_in(run.err);
    ASSERT_TRUE(summary.found) << run.err;
    EXPECT_GT(summary.streamlines, 0u);

    // Reads the placement back and compares it with the summary, so a file cut short or a
    // miscounted total fails.
    Summary const ascii = counts_of_ascii(read_file(dir_.file("p.stl")));
    ASSERT_TRUE(ascii.found);
    EXPECT_EQ(ascii.streamlines, summary.streamlines);
    EXPECT_EQ(ascii.points, summary.points);
    EXPECT_EQ(lines_of(read_file(dir_.file("p.stl"))).at(0), "512 512");
    // The two EPS writers print the box differently, as whole numbers here and with one decimal in
    // the tapered file. at() throws when a file has too few lines, which fails the test instead of
    // reading out of range.
    EXPECT_EQ(lines_of(read_file(dir_.file("p.eps"))).at(1), "%%BoundingBox: 0 0 512 512");
    EXPECT_EQ(lines_of(read_file(dir_.file("t.eps"))).at(1), "%%BoundingBox: 0 0 512.0 512.0");
    EXPECT_TRUE(read_file(dir_.file("p.svg")).ends_with("</svg>\n"));
    EXPECT_TRUE(read_file(dir_.file("t.svg")).ends_with("</svg>\n"));
    EXPECT_EQ(lines_of(read_file(dir_.file("p.vtk"))).at(4), "POINTS " + std::to_string(summary.points) + " double");
}

TEST_F(PlaceCli, QuietPrintsNothing) {
    ChildResult const run = run_place(dir_, {field_, "--quiet", "--svg", dir_.file("p.svg")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(dir_.file("p.svg")));
}

TEST_F(PlaceCli, WithoutOutputsOnlySummarises) {
    ChildResult const run = run_place(dir_, {field_});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(summary_in(run.err).found) << run.err;
    // A run without outputs still succeeds, and the folder keeps just the field.
    EXPECT_EQ(files_in(dir_.path()), std::vector<std::string>{"uniform.vec"});
}

TEST_F(PlaceCli, StandardOutputCarriesTheFileAndMessagesMoveToStandardError) {
    // A 3 x 2 grid: 512 x 341.333 and a first seed at its centre (256, 170.667).
    write_file(field_, "3 2\n1 0.2 1 0.2 1 0.2 1 0.2 1 0.2 1 0.2\n");
    ChildResult const run = run_place(dir_, {field_, "--stl", "-"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The parser refuses anything after the last point, so a summary mixed into standard output
    // would leave found false.
    Summary const written = counts_of_ascii(run.out);
    ASSERT_TRUE(written.found) << run.out.substr(0, 200);
    EXPECT_EQ(lines_of(run.out).at(0), "512 341.333");
    EXPECT_EQ(lines_of(run.err).at(0), "256 170.667 first seed point");
    Summary const summary = summary_in(run.err);
    ASSERT_TRUE(summary.found) << run.err;
    EXPECT_EQ(summary.streamlines, written.streamlines);
    EXPECT_EQ(summary.points, written.points);
}

TEST_F(PlaceCli, DevStdoutRedirectedToAFileIsWrittenThroughTheDescriptor) {
    // /dev/stdout then resolves to a regular file; replacing that file by a
    // rename would leave the descriptor, and the redirection, with nothing.
    std::string const redirected = dir_.file("redirected.stl");
    ChildResult const run = run_place(dir_, {field_, "--quiet", "--stl", "/dev/stdout"}, redirected);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(counts_of_ascii(read_file(redirected)).found);
    // The device link must also survive, which a rename onto "/dev/stdout" would not allow.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
}

TEST_F(PlaceCli, ParametersChangeThePlacement) {
    // Half the distance (1.171875 % of 512 = 6) packs more streamlines into the same domain.
    ChildResult const wide = run_place(dir_, {field_, "--separating-distance", "12"});
    // The percentage uses the attached "=" form and the other values follow as separate arguments,
    // so both spellings are exercised. No output is named; the counts come from the summary.
    ChildResult const narrow = run_place(dir_, {field_, "--separating-percent=1.171875", "--saturation-ratio", "1.6",
                                                "--sampling-step", "0", "--integration-step", "0.5"});
    ASSERT_EQ(wide.exit_code, 0);
    ASSERT_EQ(narrow.exit_code, 0) << narrow.err;
    EXPECT_GT(summary_in(narrow.err).streamlines, summary_in(wide.err).streamlines);
}

TEST(PlaceCliExamples, EveryExampleFieldPlaces) {
    std::vector<std::string> const names = example_names();
    // Without this check an empty list of examples would skip the loop and the test would pass
    // without running anything.
    ASSERT_FALSE(names.empty());
    TempDir dir;
    for (std::string const& name : names) {
        std::string const field = example_path(name);
        // p.stl is overwritten for each field, so it has to be read back before the next round.
        ChildResult const run = run_place(dir, {field, "--stl", dir.file("p.stl")});
        ASSERT_EQ(run.exit_code, 0) << field << ": " << run.err;
        Summary const summary = summary_in(run.err);
        Summary const ascii = counts_of_ascii(read_file(dir.file("p.stl")));
        EXPECT_TRUE(summary.found && ascii.found) << field;
        EXPECT_GT(summary.streamlines, 0u) << field;
        EXPECT_EQ(ascii.points, summary.points) << field;
    }
}

}  // namespace
}  // namespace corvane
