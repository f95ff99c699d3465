// The temporary beside a target adds 14 bytes to its name; a target whose
// name is near the file system's limit of 255 bytes must still be written.

#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "export/save_file.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

struct NameCase {
    char const* name;
    std::string file_name;
    // Of the name, in the temporary: all of it, or the 241 bytes that leave
    // room for the 14 added, less what would split a UTF-8 letter.
    std::size_t bytes_kept;
};

class LongName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LongName, IsWrittenThroughATemporaryWithinTheLimit) {
    NameCase const& c = GetParam();
    TempDir const dir;
    std::string const target = dir.file(c.file_name);
    std::string temporary;
    SaveResult const result = save_text_file(target, [&](std::ostream& out) {
        for (auto const& entry : fs::directory_iterator(dir.path())) temporary = entry.path().filename().string();
        return static_cast<bool>(out << "written\n");
    });
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(read_file(target), "written\n");
    // "." + the part of the name kept + ".XXXXXXXX.tmp"
    ASSERT_LE(temporary.size(), 255u) << temporary;
    ASSERT_GT(temporary.size(), 14u) << temporary;
    std::string const kept = temporary.substr(1, temporary.size() - 14);
    EXPECT_TRUE(c.file_name.starts_with(kept)) << temporary;
    EXPECT_EQ(kept.size(), c.bytes_kept);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongName,
    ::testing::Values(NameCase{"fits_with_its_temporary", std::string(236, 'a') + ".stl", 240},
                      NameCase{"fills_the_limit_with_its_temporary", std::string(237, 'b') + ".svg", 241},
                      NameCase{"one_byte_more", std::string(238, 'c') + ".svg", 241},
                      NameCase{"at_the_limit", std::string(251, 'd') + ".eps", 241},
                      // 127 two-byte letters and "x": 255 bytes; byte 241 is the second of a letter.
                      NameCase{"at_the_limit_in_utf8",
                               [] {
                                   std::string name;
                                   for (int k = 0; k < 127; ++k) name += "\xC3\xA9";  // é
                                   return name + "x";
                               }(),
                               240}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
