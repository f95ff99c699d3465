// A save cut short by memory running out, or by a signal, must not leave its
// temporary behind: the writer's exception passes through with the temporary
// removed, and a staged temporary is listed for a signal handler exactly as
// long as it exists.

#include <filesystem>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/save_file.h"
#include "export/staged_temporaries.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> listed;
void collect(char const* path) { listed.emplace_back(path); }

std::vector<std::string> staged_temporaries() {
    listed.clear();
    for_each_staged_temporary(collect);
    return listed;
}

TEST(InterruptedSave, MemoryRunningOutInTheWriterRemovesTheTemporary) {
    TempDir const dir;
    std::string const target = dir.file("kept.stl");
    write_file(target, "previous\n");
    StagedFile staged;
    EXPECT_THROW(stage_text_file(
                     target,
                     [](std::ostream& out) -> bool {
                         out << "half";
                         throw std::bad_alloc();
                     },
                     staged),
                 std::bad_alloc);
    EXPECT_EQ(read_file(target), "previous\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(staged_temporaries().empty());
}

TEST(InterruptedSave, AStagedTemporaryIsListedUntilItIsPutInPlaceOrDropped) {
    TempDir const dir;
    auto const write = [](std::ostream& out) { return static_cast<bool>(out << "new\n"); };
    StagedFile committed, dropped;
    ASSERT_TRUE(stage_text_file(dir.file("a.svg"), write, committed));
    ASSERT_TRUE(stage_text_file(dir.file("b.svg"), write, dropped));
    std::vector<std::string> const both = staged_temporaries();
    ASSERT_EQ(both.size(), 2u);
    for (std::string const& path : both) {
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(fs::path(path).parent_path(), dir.path());
    }
    StagedFile moved = std::move(committed);
    EXPECT_EQ(staged_temporaries().size(), 2u) << "a move keeps the one entry";
    ASSERT_TRUE(moved.commit());
    EXPECT_EQ(staged_temporaries().size(), 1u);
    dropped = StagedFile();
    EXPECT_TRUE(staged_temporaries().empty());
    EXPECT_EQ(read_file(dir.file("a.svg")), "new\n");
    EXPECT_FALSE(fs::exists(dir.file("b.svg")));
}

}  // namespace
}  // namespace corvane
