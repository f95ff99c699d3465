/*
 * Checks that a save either puts the complete new content at the target or leaves the target as it
 * was, with no temporary beside it. The tests hand a small writer, one that succeeds or one that
 * fails half way, to the save and stage functions, then read the target back and count the
 * directory's entries. That count exposes a leftover file whatever its name. Errors are compared
 * as whole messages: the target as the caller spelled it, then the system's text for the cause.
 * The parameterised test at the end ties the placement saver to the stream writer, format by
 * format.
 */
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "export/placement_file.h"
#include "export/save_file.h"
#include "export_test_helpers.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::PlacementData;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The flush pushes the bytes out while the writer can still report a failure. Six bytes fit in a
// stream buffer, so without it a refusal by the device could come to light after the writer had
// returned true.
bool write_hello(std::ostream& out) { return static_cast<bool>(out << "hello\n" << std::flush); }

// A writer that fails half way, as a write onto a full disk does.
bool write_then_fail(std::ostream& out) {
    out << "half a file";
    out.flush();
    // Set after the flush, which may change errno itself;
    // FailedWriteLeavesTheExistingTargetUntouched expects the system's text for ENOSPC in the
    // message.
    errno = ENOSPC;
    out.setstate(std::ios::badbit);
    return false;
}

// Counts the direct entries by walking to the default-constructed end iterator. Names with a
// leading dot are included, as the temporary's is, and a subdirectory counts as one.
std::size_t entries_in(fs::path const& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SaveTextFile, CreatesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    SaveResult const result = save_text_file(dir.file("out.stl"), write_hello);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(read_file(dir.file("out.stl")), "hello\n");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(SaveTextFile, ReplacesAnExistingFileKeepingItsPermissions) {
    TempDir dir;
    // 27 bytes against the 6 of the new content: overwriting in place without truncating would
    // leave a tail that the comparison below catches.
    write_file(dir.file("out.eps"), "old content that is longer\n");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
    // replacement with default permissions would show.
    fs::permissions(dir.file("out.eps"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(save_text_file(dir.file("out.eps"), write_hello).ok);
    EXPECT_EQ(read_file(dir.file("out.eps")), "hello\n");
    EXPECT_EQ(fs::status(dir.file("out.eps")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// A staged file touches its target only at commit; dropped without one, it
// leaves the target as it was and no temporary behind.
TEST(StageTextFile, ReplacesTheTargetOnlyAtCommit) {
    TempDir dir;
    write_file(dir.file("kept.eps"), "old\n");
    write_file(dir.file("replaced.eps"), "old\n");
    {
        // The inner scope ends the life of both handles before the final checks. The one never
        // committed must clean up in its destructor, which brings the count from four entries down
        // to the two targets.
        StagedFile dropped;
        ASSERT_TRUE(stage_text_file(dir.file("kept.eps"), write_hello, dropped).ok);
        StagedFile committed;
        ASSERT_TRUE(stage_text_file(dir.file("replaced.eps"), write_hello, committed).ok);
        EXPECT_EQ(read_file(dir.file("replaced.eps")), "old\n");
        EXPECT_EQ(entries_in(dir.path()), 4u);  // two targets, two temporaries
        ASSERT_TRUE(committed.commit().ok);
    }
    EXPECT_EQ(read_file(dir.file("kept.eps")), "old\n");
    EXPECT_EQ(read_file(dir.file("replaced.eps")), "hello\n");
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(SaveTextFile, MissingDirectoryIsReportedAndNothingIsCreated) {
    TempDir dir;
    std::string const target = dir.file("missing/x.eps");
    SaveResult const result = save_text_file(target, write_hello);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot write '" + target + "': No such file or directory");
    // Zero entries also shows that the absent parent directory was not created on the way.
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(SaveTextFile, FailedWriteLeavesTheExistingTargetUntouched) {
    TempDir dir;
    write_file(dir.file("out.stl"), "the previous placement\n");
    SaveResult const result = save_text_file(dir.file("out.stl"), write_then_fail);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot write '" + dir.file("out.stl") + "': No space left on device");
    EXPECT_EQ(read_file(dir.file("out.stl")), "the previous placement\n");
    EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary file must be removed";
}

TEST(SaveTextFile, FailedWriteCreatesNoTarget) {
    TempDir dir;
    EXPECT_FALSE(save_text_file(dir.file("new.stl"), write_then_fail).ok);
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(SaveTextFile, DirectoryTargetIsRefused) {
    TempDir dir;
    SaveResult const result = save_text_file(dir.path().string(), write_hello);
    EXPECT_EQ(result.error, "cannot write '" + dir.path().string() + "': Is a directory");
}

TEST(SaveTextFile, DevicesAreWrittenInPlace) {
    // /dev/null takes anything and must stay the device; /dev/full refuses
    // every write with ENOSPC, which must not pass for success.
    EXPECT_TRUE(save_text_file("/dev/null", write_hello).ok);
    // Looked at after the save, because renaming a temporary over the device would leave a regular
    // file under its name.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    SaveResult const full = save_text_file("/dev/full", write_hello);
    EXPECT_EQ(full.error, "cannot write '/dev/full': No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(SaveTextFile, SymbolicLinkStaysALinkToTheNewContent) {
    TempDir dir;
    write_file(dir.file("real.eps"), "old\n");
    // A relative link target is resolved from the link's own directory, so this points at the
    // real.eps beside it whatever the working directory is.
    fs::create_symlink("real.eps", dir.file("link.eps"));
    ASSERT_TRUE(save_text_file(dir.file("link.eps"), write_hello).ok);
    // symlink_status looks at the link itself; status would follow it and report a regular file
    // either way.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file("link.eps"))));
    EXPECT_EQ(read_file(dir.file("real.eps")), "hello\n");
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(CheckOutputPath, ReportsWhatSavingWouldReportAndChangesNothing) {
    TempDir dir;
    write_file(dir.file("existing.stl"), "keep\n");
    EXPECT_TRUE(check_output_path(dir.file("new.stl")).ok);
    EXPECT_TRUE(check_output_path(dir.file("existing.stl")).ok);
    EXPECT_TRUE(check_output_path("/dev/null").ok);
    EXPECT_EQ(check_output_path(dir.file("missing/x.svg")).error,
              "cannot write '" + dir.file("missing/x.svg") + "': No such file or directory");
    // A regular file where a directory should be.
    EXPECT_EQ(check_output_path(dir.file("existing.stl/x.svg")).error,
              "cannot write '" + dir.file("existing.stl/x.svg") + "': Not a directory");
    EXPECT_EQ(read_file(dir.file("existing.stl")), "keep\n");
    // Still one entry: checking new.stl with success must not have created it, nor left a probe
    // file.
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

struct FormatCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    char const* name;
    ExportFormat format;
    char const* first_line;
};

class SavePlacementFile : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SavePlacementFile, FileHoldsExactlyWhatTheStreamWriterWrites) {
    FormatCase const& c = GetParam();
    PlacementData const data{testing::domain_of_size(512.0, 256.0),
                             {testing::straight_streamline(9), testing::straight_streamline(1)}};
    TempDir dir;
    // The file name has no extension, so the format can come from the argument alone.
    SaveResult const result = save_placement_file(dir.file("out"), c.format, data.geometry());
    ASSERT_TRUE(result.ok) << result.error;
    std::ostringstream expected;
    ASSERT_TRUE(write_placement(expected, c.format, data.geometry()));
    std::string const text = read_file(dir.file("out"));
    EXPECT_EQ(text, expected.str());
    // Equality with the stream writer would also hold if both chose the same wrong format; the
    // literal first line is a check that does not depend on either.
    EXPECT_EQ(testing::lines_of(text).at(0), c.first_line);
}

INSTANTIATE_TEST_SUITE_P(Formats, SavePlacementFile,
                         ::testing::Values(FormatCase{"ascii", ExportFormat::ascii, "512 256"},
                                           FormatCase{"eps", ExportFormat::eps, "%!PS-Adobe-2.0 EPSF-2.0"},
                                           FormatCase{"eps_tapered", ExportFormat::eps_tapered,
                                                      "%!PS-Adobe-2.0 EPSF-2.0"},
                                           FormatCase{"vtk", ExportFormat::vtk, "# vtk DataFile Version 3.0"}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
