// corvane-place over VTK and NetCDF files: --array and --index reach the
// readers, and the common field gives the .npz's files in every output.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/data_files.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// --quiet keeps the summary out of standard error, so the tests below can compare error messages
// whole.
ChildResult place(TempDir const& dir, std::vector<std::string> args) {
    ChildOptions options;
    options.args = std::move(args);
    options.args.push_back("--quiet");
    return run_child(dir, options);
}

TEST(VtkNetCdfCli, TheCommonFieldGivesTheFilesOfTheNpz) {
    TempDir const dir;
    for (char const* file : {"common_field.npz", "common_field.vtk", "common_field.vti", "common_field.nc"}) {
        // The prefix keeps the input's extension, so the outputs of the four runs cannot overwrite
        // each other: the .vtk input gives common_field.vtk.vtk, the .npz input
        // common_field.npz.vtk.
        std::string const prefix = dir.file(file);
        ASSERT_EQ(place(dir, {data_file(file), "--separating-percent", "2", "--stl", prefix + ".stl", "--svg",
                              prefix + ".svg", "--vtk", prefix + ".vtk"})
                      .exit_code,
                  0)
            << file;
    }
    // The comparison waits until all four runs are done. The files of the .npz are the reference,
    // and the check that they are not empty keeps four empty results from passing as equal.
    for (char const* suffix : {".stl", ".svg", ".vtk"}) {
        std::string const expected = read_file(dir.file("common_field.npz") + suffix);
        ASSERT_FALSE(expected.empty());
        for (char const* file : {"common_field.vtk", "common_field.vti", "common_field.nc"})
            EXPECT_TRUE(read_file(dir.file(file) + suffix) == expected) << file << suffix;
    }
}

TEST(VtkNetCdfCli, ArrayAndIndexReachTheReaders) {
    TempDir const dir;
    // The pair shows that the name is really used: an array that exists is placed, and one that
    // does not is refused with a list of those present. Had --array been dropped on the way, both
    // runs would have ended alike.
    ChildResult const wind =
        place(dir, {data_file("vti_arrays.vti"), "--array", "wind", "--stl", dir.file("wind.stl")});
    EXPECT_EQ(wind.exit_code, 0) << wind.err;
    ChildResult const nope =
        place(dir, {data_file("vti_arrays.vti"), "--array", "nope", "--stl", dir.file("nope.stl")});
    EXPECT_EQ(nope.exit_code, 1);
    EXPECT_EQ(nope.err, "corvane-place: " + data_file("vti_arrays.vti") +
                            ": PointData has no array named \"nope\"; arrays present: pressure (1 component), "
                            "velocity (3 components), wind (3 components)\n");
    // Both dimensions are fixed by separate --index options, so a second one must add to the first
    // and not replace it.
    ChildResult const layer = place(dir, {data_file("nc_netcdf4.nc"), "--index", "time=1", "--index", "depth=2", "--u",
                                          "u", "--v", "v", "--stl", dir.file("layer.stl")});
    EXPECT_EQ(layer.exit_code, 0) << layer.err;
    // Indices count from 0, so with 3 entries depth=2, used above, is the last valid one and
    // depth=3 the first beyond it.
    ChildResult const beyond =
        place(dir, {data_file("nc_netcdf4.nc"), "--index", "depth=3", "--stl", dir.file("x.stl")});
    EXPECT_EQ(beyond.exit_code, 1);
    EXPECT_EQ(beyond.err,
              "corvane-place: " + data_file("nc_netcdf4.nc") + ": --index depth=3: dimension depth has 3 entries\n");
}

}  // namespace
}  // namespace corvane::testing
