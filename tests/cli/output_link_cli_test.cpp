// An output named through a symbolic link is written where the link leads,
// as a shell's redirection writes it: the file is created when it does not
// exist yet, and the link stays a link.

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

struct LinkCase {
    char const* name;
    // Each link as (its name, what it holds), made in this order; names are
    // relative to the test's folder, which also holds the field and sub/.
    std::vector<std::pair<std::string, std::string>> links;
    std::string output;   // the output named on the command line
    std::string written;  // the file that must hold the placement; "" when the run fails
    std::string reason;   // after "cannot write '<output>': " when it fails
};

void PrintTo(LinkCase const& c, std::ostream* out) { *out << c.name; }

class OutputThroughLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OutputThroughLink, WritesWhereTheLinkLeads) {
    LinkCase const& c = GetParam();
    TempDir const dir;
    write_file(dir.file("field.vec"), "3 3\n1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0\n");
    fs::create_directory(dir.file("sub"));
    for (auto const& [name, target] : c.links) fs::create_symlink(target, dir.file(name));
    ChildOptions options;
    options.args = {dir.file("field.vec"), "--quiet", "--stl", dir.file(c.output)};
    ChildResult const run = run_child(dir, options);

    for (auto const& link : c.links) EXPECT_TRUE(fs::is_symlink(dir.file(link.first))) << link.first;
    std::size_t files = 0;
    for (auto const& entry : fs::recursive_directory_iterator(dir.path()))
        files += !entry.path().filename().string().starts_with(".child.") && !fs::is_symlink(entry.symlink_status()) &&
                 !entry.is_directory();
    if (c.written.empty()) {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "corvane-place: cannot write '" + dir.file(c.output) + "': " + c.reason + "\n");
        EXPECT_EQ(files, 1u) << "only the field";
        return;
    }
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(read_file(dir.file(c.written)).starts_with("512 512\n"));
    EXPECT_EQ(files, 2u) << "the field and the placement, no temporary";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputThroughLink,
    ::testing::Values(
        LinkCase{"to_a_file_not_made_yet", {{"new.stl", "made.stl"}}, "new.stl", "made.stl", ""},
        // A relative link is read from its own folder, not the working one.
        LinkCase{"relative_to_its_folder", {{"sub/new.stl", "made.stl"}}, "sub/new.stl", "sub/made.stl", ""},
        LinkCase{
            "a_chain", {{"second.stl", "sub/made.stl"}, {"first.stl", "second.stl"}}, "first.stl", "sub/made.stl", ""},
        LinkCase{
            "into_a_missing_folder", {{"away.stl", "missing/made.stl"}}, "away.stl", "", "No such file or directory"},
        LinkCase{"a_loop", {{"loop.stl", "loop.stl"}}, "loop.stl", "", "Too many levels of symbolic links"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
