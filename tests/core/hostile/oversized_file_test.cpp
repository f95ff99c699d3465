// A file that announces far more samples than it holds is refused from its
// counts alone, before anything is allocated for the samples: 65535 x 65535
// pairs would take 65535^2 * 16 bytes = 68.7 GB.

#include <gtest/gtest.h>

#include <chrono>

#include "field/regular_grid_field.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

TEST(OversizedFile, AnnouncingMoreSamplesThanAFieldHoldsFailsWithAMessage) {
    testing::TempDir const dir;
    std::string const path = dir.file("huge.vec");
    testing::write_file(path, "65535 65535\n1 0\n0 1\n");

    VecReadResult const read = read_vec_file(path);
    EXPECT_FALSE(read);
    // 65535 * 65535 = 4294836225 > 2147483647, the largest int32.
    EXPECT_EQ(read.error, path + ": 65535 columns by 65535 rows make more pairs than the 2147483647 a field can hold");
}

TEST(OversizedFile, AnnouncingMoreSamplesThanTheFileHoldsFailsWithAMessage) {
    testing::TempDir const dir;
    std::string const path = dir.file("short.vec");
    testing::write_file(path, "40000 40000\n1 0\n0 1\n");

    VecReadResult const read = read_vec_file(path);
    EXPECT_FALSE(read);
    // 40000^2 = 1.6e9 pairs (25.6 GB) fit the count, but "\n1 0\n0 1\n" is
    // 9 bytes and a pair needs at least 4 ("\n1 0"): room for 9 / 4 = 2.
    EXPECT_EQ(read.error, path + ": 40000 columns by 40000 rows make 1600000000 pairs, but the 9 bytes after the "
                                 "counts can hold at most 2");
}

} // namespace
} // namespace corvane
