// Inputs whose headers or counts ask for far more memory than their data
// fill, read under a ceiling of 1 GB of address space: each is refused for
// what is wrong with it, or read, never stopped for want of memory.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/data_files.h"
#include "support/sanitizer_build.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::built_with_address_sanitizer;
using testing::ChildOptions;
using testing::ChildResult;
using testing::data_file;
using testing::run_child;
using testing::TempDir;

// 2 m rows (i, i) and (i, i + 1 mod m) of a grid of m by m nodes: 440 KB of
// text whose coordinates span 10^8 nodes.
std::string sparse_grid(TempDir const& dir) {
    std::string const path = dir.file("sparse.csv");
    constexpr int m = 10'000;
    std::string text = "x,y,u,v\n";
    for (int i = 0; i < m; ++i)
        for (int step : {0, 1}) text += std::to_string(i) + "," + std::to_string((i + step) % m) + ",1,0\n";
    testing::write_file(path, text);
    return path;
}

struct ClaimCase {
    char const* name;
    std::vector<std::string> args;  // "@sparse" stands for the sparse grid
    int exit_code;
    std::string message;  // standard error after "corvane-place: "; "" when it places
};

class HeaderSizedAllocation : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(HeaderSizedAllocation, TakesOnlyWhatTheDataNeeds) {
    ClaimCase const& c = GetParam();
    TempDir const dir;
    std::string const sparse = sparse_grid(dir);
    ChildOptions options;
    for (std::string const& arg : c.args) options.args.push_back(arg == "@sparse" ? sparse : arg);
    options.args.insert(options.args.end(), {"--stl", dir.file("out.stl"), "--quiet"});
    // The address sanitizer reserves terabytes for itself: its build runs
    // without the ceiling and still checks the messages.
    if (!built_with_address_sanitizer) options.address_space = rlim_t{1} << 30;
    ChildResult const run = run_child(dir, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    std::string message = c.message;
    if (std::size_t const at = message.find("@sparse"); at != std::string::npos) message.replace(at, 7, sparse);
    EXPECT_EQ(run.err, message.empty() ? "" : "corvane-place: " + message + "\n");
    EXPECT_EQ(fs::exists(dir.file("out.stl")), c.exit_code == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderSizedAllocation,
    ::testing::Values(
        ClaimCase{"npz_member_of_a_header_alone",
                  {data_file("bad_header_only.npz")},
                  1,
                  data_file("bad_header_only.npz") +
                      ": the array 'u': it is truncated: the array of shape (30000, 30000) and dtype '<f8' needs "
                      "7200000000 bytes of data, but only 0 follow the header"},
        ClaimCase{"vti_block_size_beyond_the_array", {data_file("vti_zlib_huge_block.vti")}, 0, ""},
        ClaimCase{"csv_rows_far_fewer_than_nodes",
                  {"@sparse"},
                  1,
                  "@sparse: the node at x = 1, y = 0 is missing: the rows do not make the complete grid of 10000 by "
                  "10000 nodes their coordinates span"},
        ClaimCase{"endless_device_just_below_the_ceiling",
                  {"/dev/zero", "--format", "npy", "--max-input-bytes", "700M"},
                  1,
                  "'/dev/zero' passes the input limit of 734003200 bytes (700 MiB); CORVANE_MAX_INPUT_BYTES raises "
                  "the limit"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
