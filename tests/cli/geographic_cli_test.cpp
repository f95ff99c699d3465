// corvane-place --geographic: lon/lat fields spaced evenly on the ground.

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::TempDir;

// A northward flow over longitudes -60..60 and latitudes 0..80 in degrees, as
// CSV columns: its streamlines are meridians, which meet toward the pole.
std::string northward_field(TempDir const& dir) {
    std::ostringstream text;
    text << "x,y,u,v\n";
    for (int j = 0; j <= 40; ++j)
        for (int i = 0; i <= 60; ++i) text << -60 + 2 * i << ',' << 2 * j << ",0,1\n";
    std::string const path = dir.file("northward.csv");
    testing::write_file(path, text.str());
    return path;
}

// How many streamlines of an ASCII placement file cross the parallel `lat`.
int crossings(std::string const& placement, double lat) {
    std::istringstream in(placement);
    double width = 0, height = 0;
    std::size_t lines = 0;
    in >> width >> height >> lines;
    int count = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        std::size_t n = 0;
        in >> n;
        double low = INFINITY, high = -INFINITY;
        for (std::size_t p = 0; p < n; ++p) {
            double x = 0, y = 0;
            in >> x >> y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        if (low <= lat && high >= lat) ++count;
    }
    return count;
}

TEST(Geographic, SpacesMeridiansEvenlyOnTheGroundWhereDegreesWouldNot) {
    TempDir dir;
    std::string const field = northward_field(dir);
    auto const placed = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{field, "--separating-distance", "3", "-o", dir.file("p.txt"), "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        testing::ChildResult const run = testing::run_child(dir, {.args = args});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return testing::read_file(dir.file("p.txt"));
    };
    std::string const flat = placed({});
    std::string const ground = placed({"--geographic"});
    // In degrees the meridians stay as many at 70 degrees as at 10; on the
    // ground a degree of longitude there is cos(70) / cos(10) = 0.35 as long.
    EXPECT_GE(crossings(flat, 70), crossings(flat, 10) - 1);
    double const ratio = static_cast<double>(crossings(ground, 70)) / crossings(ground, 10);
    EXPECT_GT(ratio, 0.2);
    EXPECT_LT(ratio, 0.6);
    // The lines come back in longitude and latitude, on the field's own grid.
    std::istringstream header(ground);
    double width = 0, height = 0;
    header >> width >> height;
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);
}

struct RefusedCase {
    char const* name;
    std::string contents;  // the CSV, or empty for the .vec example
    char const* message;
};

class GeographicRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(GeographicRefused, ExitsWithTwoAndSaysWhy) {
    TempDir dir;
    std::string path = std::string(CORVANE_EXAMPLES_DIR) + "/vortex.vec";
    if (!GetParam().contents.empty()) {
        path = dir.file("field.csv");
        testing::write_file(path, GetParam().contents);
    }
    testing::ChildResult const run = testing::run_child(dir, {.args = {path, "--geographic", "-o", dir.file("p.txt")}});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "corvane-place: --geographic: '" + path + "': " + GetParam().message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("p.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeographicRefused,
    ::testing::Values(RefusedCase{"NoCoordinates", "",
                                  "a field without coordinates (a .vec file) has no longitude and latitude"},
                      RefusedCase{"BeyondThePole", "x,y,u,v\n0,80,1,0\n10,80,1,0\n0,100,1,0\n10,100,1,0\n",
                                  "the latitudes (the y coordinates) run from 80 to 100, beyond -90 to 90 degrees"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
