// Memory running out while reading or placing ends in one line naming the
// operation, the file and the cause, exit status 1, and no output created or changed.
// `ulimit -v` makes it happen on purpose; the sanitizers reserve terabytes
// of address space for themselves, so these tests need a plain build.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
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

// 3200 x 3200 pairs of "0 1": 41 MB of text for 164 MB of samples.
std::string dense_field() {
    std::string text = "3200 3200\n";
    text.reserve(text.size() + 3200u * 3200u * 4u);
    for (int k = 0; k < 3200 * 3200; ++k) text += "0 1\n";
    return text;
}

// A small, varied field: at the smallest distance and step it makes hundreds
// of thousands of streamline points, far more than 40 MB hold.
std::string swirling_field() {
    std::ostringstream text;
    text << "4 4\n";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) text << std::cos(i + j * 0.7) << ' ' << std::sin(i * 1.3 - j) << '\n';
    return text.str();
}

struct ExhaustionCase {
    char const* name;
    std::string (*field)();
    std::vector<std::string> placement;
    // Above what the program needs to start (its libraries included), well
    // below what the work needs.
    rlim_t address_space_kb;
    char const* doing;  // the operation the message names
};

class MemoryExhaustion : public ::testing::TestWithParam<ExhaustionCase> {};

TEST_P(MemoryExhaustion, IsOneLineAndChangesNoFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's reservations exceed any address space limit";
#endif
    ExhaustionCase const& c = GetParam();
    TempDir const dir;
    std::string const field = dir.file("field.vec");
    write_file(field, c.field());
    write_file(dir.file("old.stl"), "previous\n");
    ChildOptions options;
    options.args = {field, "--quiet", "--stl", dir.file("old.stl"), "--svg-tapered", dir.file("new.svg")};
    options.args.insert(options.args.end(), c.placement.begin(), c.placement.end());
    options.address_space = c.address_space_kb * 1024;
    ChildResult const run = run_child(dir, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 1);
    // Where the memory runs out decides the wording: a reader that sees its
    // allocation fail says how much it asked for, a later failure names the
    // operation. Either way one line names the operation, the file and the cause.
    EXPECT_EQ(run.err.rfind("corvane-place: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.doing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'" + field + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(read_file(dir.file("old.stl")), "previous\n");
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"field.vec", "old.stl"})) << "no output or temporary is left";
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryExhaustion,
                         // The program with its readers' libraries (NetCDF, HDF5 and theirs)
                         // maps about 75 MB before it does anything: the limits leave 85 MB for
                         // reading (the 41 MB of text, not the 164 MB of samples) and 40 MB for
                         // placing.
                         ::testing::Values(ExhaustionCase{"reading", dense_field, {}, 160'000, "read"},
                                           ExhaustionCase{"placing",
                                                          swirling_field,
                                                          {"--separating-distance", "0.512", "--saturation-ratio", "1",
                                                           "--integration-step", "0.1"},
                                                          115'000,
                                                          "place the streamlines of"}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
