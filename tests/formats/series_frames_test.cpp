// A frame of a series read from the stacked .npy and .npz: the values are
// frame k's own (the stack's two forms agree node for node, the .npz's one
// mask applying to every frame), the series' length comes back, and a frame
// beyond the end or a stack in Fortran order is refused by name.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "format_fixtures.h"
#include "formats/read_field.h"

namespace corvane::testing {
namespace {

formats::FieldReadResult frame_of(char const* file, long k) {
    formats::ReadOptions options;
    options.series_index = k;
    return formats::read_field(data_file(file), options);
}

TEST(SeriesFrames, TheStackedNpyAndNpzGiveEachFrameOfTheFrameFiles) {
    for (long k = 0; k < 3; ++k) {
        formats::FieldReadResult const alone =
            formats::read_field(data_file("series_frame_" + std::to_string(k) + ".npz"));
        ASSERT_TRUE(alone) << alone.error;
        for (char const* stack : {"series_stack.npy", "series_stack.npz"}) {
            formats::FieldReadResult const frame = frame_of(stack, k);
            ASSERT_TRUE(frame) << frame.error;
            EXPECT_EQ(frame.series_length, 3u) << stack;
            ASSERT_EQ(frame.field->samples().size(), alone.field->samples().size());
            bool const npz = std::string(stack).ends_with(".npz");
            EXPECT_EQ(frame.field->has_mask(), npz) << stack;
            for (std::size_t n = 0; n < alone.field->samples().size(); ++n) {
                Vector2 const want = alone.field->samples()[n], got = frame.field->samples()[n];
                // The .npy holds no mask: its masked nodes keep their values.
                if (std::isnan(want.x) && !npz) continue;
                EXPECT_TRUE((std::isnan(want.x) && std::isnan(got.x)) || (want.x == got.x && want.y == got.y))
                    << stack << " frame " << k << " node " << n;
            }
        }
    }
}

TEST(SeriesFrames, AFrameBeyondTheEndAndASingleFieldAreRefusedByName) {
    struct Case {
        char const* file;
        long frame;
        std::string error;
    } const cases[] = {
        {"series_stack.npy", 3,
         ": " + formats::read_option_mark(formats::ReadOption::frames) + ": frame 3 of a series of 3 frames"},
        {"series_stack.npz", 5,
         ": the array 'u': " + formats::read_option_mark(formats::ReadOption::frames) +
             ": frame 5 of a series of 3 frames"},
        {"series_stack.npy", -1,
         ": the array has shape (3, 21, 21, 2), but a field is an array of shape (ny, nx, 2) with u and v on the last "
         "axis (a series of frames: " +
             formats::read_option_mark(formats::ReadOption::frames) + " 0 reads them one by one)"},
        {"small_f8.npy", 0,
         ": the array has shape (3, 5, 2), but a series of fields is an array of shape (nt, ny, nx, 2)"},
        {"small_stored.npz", 0,
         ": the array 'u' has shape (3, 5), but a series' u and v must be arrays of shape (nt, ny, nx)"},
    };
    for (Case const& c : cases) {
        formats::FieldReadResult const read = frame_of(c.file, c.frame);
        EXPECT_FALSE(read) << c.file;
        EXPECT_EQ(read.error, data_file(c.file) + c.error);
    }
}

// A NetCDF frame gives its time from the dimension's coordinate variable,
// read in the process and through the reader process alike.
TEST(SeriesFrames, ANetCdfFrameGivesItsTime) {
    for (char const* file : {"nc_classic.nc", "nc_classic_as_netcdf4.nc"}) {
        formats::ReadOptions options;
        options.series_dimension = "time";
        options.series_index = 1;
        formats::FieldReadResult const read = formats::read_field(data_file(file), options);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.series_length, 2u) << file;
        EXPECT_EQ(read.series_coordinate, 1.0) << file;
        EXPECT_EQ(read.description.time.name, "time") << file;
        EXPECT_EQ(read.description.time.units, "days since 2000-01-01") << file;
        formats::FieldReadResult const single = formats::read_field(data_file(file));
        EXPECT_FALSE(single.series_coordinate) << file;
        EXPECT_EQ(single.description.time.name, "") << file;
    }
}

}  // namespace
}  // namespace corvane::testing
