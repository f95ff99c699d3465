// Outputs are told apart by the file they lead to, not by their spelling: two
// outputs into one file, or an output onto the field itself, are refused as
// a usage error naming both, before anything is read or written.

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

// Nine (1, 0) vectors on a 3 x 3 grid. The clash cases also compare field.vec with this text after
// the run, to show that the field was not replaced.
std::string const uniform_field = "3 3\n1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0\n";

// In every case the folder holds field.vec, out.stl (an earlier output),
// link.vec -> field.vec, link.stl -> out.stl, hard.vec (a hard link of
// field.vec) and hard.stl (of out.stl), and dangling.out -> target.out, which
// does not exist. "@" in front of a name stands for its path in the folder.
struct ClashCase {
    // Used as the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    char const* name;
    std::vector<std::string> args;
    std::string stdin_path;   // "" for /dev/null
    std::string stdout_path;  // "" for captured
    std::string message;      // after "corvane-place: "
};

class OutputClash : public ::testing::TestWithParam<ClashCase> {};

// Builds the folder described above, runs the program once and checks the exit code, the exact
// message, the contents of the two regular files and the number of entries in the folder.
TEST_P(OutputClash, IsAUsageErrorAndNothingIsWritten) {
    ClashCase const& c = GetParam();
    TempDir const dir;
    // The two regular files come first because a hard link needs an existing target. A symbolic
    // link does not, which is what allows dangling.out. The symbolic targets are bare names,
    // resolved from the folder that holds the link.
    write_file(dir.file("field.vec"), uniform_field);
    write_file(dir.file("out.stl"), "previous\n");
    fs::create_symlink("field.vec", dir.file("link.vec"));
    fs::create_symlink("out.stl", dir.file("link.stl"));
    fs::create_hard_link(dir.file("field.vec"), dir.file("hard.vec"));
    fs::create_hard_link(dir.file("out.stl"), dir.file("hard.stl"));
    fs::create_symlink("target.out", dir.file("dangling.out"));
    std::string const folder = dir.path().string();
    // Replaces each "@" with the folder and a slash: with the folder /tmp/t, "@./new.out" becomes
    // "/tmp/t/./new.out", so the odd spelling reaches the program unchanged. The search restarts
    // at the beginning after each replacement, so the folder's own path must not contain "@" or
    // the loop would not end.
    auto const expanded = [&](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder + "/");
        return text;
    };
    ChildOptions options;
    for (std::string const& arg : c.args) options.args.push_back(expanded(arg));
    // An empty path leaves the default of ChildOptions in place, whereas an empty stdout_path can
    // be passed on as it is, since it expands to itself.
    if (!c.stdin_path.empty()) options.stdin_path = expanded(c.stdin_path);
    options.stdout_path = expanded(c.stdout_path);

    ChildResult const run = run_child(dir, options);
    EXPECT_EQ(run.exit_code, 2);
    // The message goes through the same expansion as the arguments, so it must quote the paths
    // exactly as they were typed, not in a resolved form.
    EXPECT_EQ(run.err, "corvane-place: " + expanded(c.message) + "\n");
    // The hard links share their data with these files, so a write in place through hard.vec or
    // hard.stl would show up here as well.
    EXPECT_EQ(read_file(dir.file("field.vec")), uniform_field);
    EXPECT_EQ(read_file(dir.file("out.stl")), "previous\n");
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    // Seven entries are made above: two regular files, two hard links and three symbolic links,
    // the dangling one included because the iterator lists links without following them. A case
    // that sends standard output to a file, such as mix.out, has that file as an eighth entry. A
    // new.out or target.out would raise the count.
    EXPECT_EQ(names.size(), options.stdout_path.empty() ? 7u : 8u) << "no file is added";
}

// The messages come in three forms: two outputs into one file, two outputs on standard output, and
// an output onto the field. Options are named in command line order, so the hard link case says
// --eps before --stl. Neither new.out nor target.out exists when its case runs, so those clashes
// must be found from the paths, with no existing file to compare. In dash_into_a_file_also_named,
// "-" clashes with a named file because standard output is redirected into that file.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputClash,
    ::testing::Values(ClashCase{"dot_and_absolute_spellings",
                                {"@field.vec", "--stl", "@./new.out", "--eps", "@new.out"},
                                "",
                                "",
                                "--stl and --eps both write to the same file: '@./new.out' and '@new.out'"},
                      ClashCase{"a_link_to_an_output",
                                {"@field.vec", "--stl", "@out.stl", "--svg", "@link.stl"},
                                "",
                                "",
                                "--stl and --svg both write to the same file: '@out.stl' and '@link.stl'"},
                      ClashCase{"a_link_to_an_output_not_made_yet",
                                {"@field.vec", "--stl", "@target.out", "--svg", "@dangling.out"},
                                "",
                                "",
                                "--stl and --svg both write to the same file: '@target.out' and '@dangling.out'"},
                      ClashCase{"a_hard_link_to_an_output",
                                {"@field.vec", "--eps", "@hard.stl", "--stl", "@out.stl"},
                                "",
                                "",
                                "--eps and --stl both write to the same file: '@hard.stl' and '@out.stl'"},
                      ClashCase{"dash_and_dev_stdout",
                                {"@field.vec", "--stl", "-", "--svg", "/dev/stdout"},
                                "",
                                "",
                                "--stl and --svg both write to standard output: '-' and '/dev/stdout'"},
                      ClashCase{"dev_fd_1_and_proc_self_fd_1",
                                {"@field.vec", "--eps", "/dev/fd/1", "--vtk", "/proc/self/fd/1"},
                                "",
                                "",
                                "--eps and --vtk both write to standard output: '/dev/fd/1' and '/proc/self/fd/1'"},
                      ClashCase{"dash_into_a_file_also_named",
                                {"@field.vec", "--stl", "-", "--eps", "@mix.out"},
                                "",
                                "@mix.out",
                                "--stl and --eps both write to the same file: '-' and '@mix.out'"},
                      ClashCase{"the_field_itself",
                                {"@field.vec", "--stl", "@field.vec"},
                                "",
                                "",
                                "--stl '@field.vec' names the field file '@field.vec', which it would replace"},
                      ClashCase{"the_field_through_a_link",
                                {"@link.vec", "--svg", "@./field.vec"},
                                "",
                                "",
                                "--svg '@./field.vec' names the field file '@link.vec', which it would replace"},
                      ClashCase{"the_field_through_a_hard_link",
                                {"@field.vec", "--vtk", "@hard.vec"},
                                "",
                                "",
                                "--vtk '@hard.vec' names the field file '@field.vec', which it would replace"},
                      ClashCase{"the_field_on_standard_input",
                                {"-", "--eps", "@field.vec"},
                                "@field.vec",
                                "",
                                "--eps '@field.vec' names the field file '-', which it would replace"}),
    [](auto const& info) { return std::string(info.param.name); });

// With the file on standard output under another spelling, the log and the
// summary go to standard error, as they do for '-'.
TEST(OutputIdentity, MessagesLeaveStandardOutputForEverySpelling) {
    // Standard output is a file here, so the placement can be checked for stray messages. Its
    // first line must be the domain size, which shows that no log line came before it, and the
    // word "placed" from the summary must not occur anywhere. The log must then open standard
    // error, with the seed at the centre of the domain: 512 / 2 = 256 on both axes.
    TempDir const dir;
    write_file(dir.file("field.vec"), uniform_field);
    ChildOptions options;
    options.args = {dir.file("field.vec"), "--stl", "/dev/stdout"};
    options.stdout_path = dir.file("placement.stl");
    ChildResult const run = run_child(dir, options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(read_file(dir.file("placement.stl")).starts_with("512 512\n"));
    EXPECT_EQ(read_file(dir.file("placement.stl")).find("placed"), std::string::npos);
    EXPECT_TRUE(run.err.starts_with("256 256 first seed point\n")) << run.err;
}

}  // namespace
}  // namespace corvane
