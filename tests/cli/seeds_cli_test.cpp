// corvane-place --seed, --seeds and --integration-direction: the user's lines
// first, through their seeds, in command-line order; seeds in the field's
// own coordinates; the usage errors naming the option, the file and the line.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "geometry/point.h"
#include "support/data_files.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace corvane::testing {
namespace {

// A 3 x 3 grid of (1, 0): a 512 x 512 domain of horizontal streamlines.
std::string const uniform_field = "3 3\n1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0\n";

using Line = std::vector<Point2>;

// The streamlines of an ASCII placement file.
std::vector<Line> lines_of_placement(std::string const& text) {
    // The text holds width, height and the number of lines, then for each line its number of
    // points and that many x y pairs. "512 512 1 2 512 200 0 200" gives one line from (512, 200)
    // to (0, 200). Width and height are read only to get past them.
    std::istringstream in(text);
    double width = 0, height = 0;
    std::size_t count = 0;
    in >> width >> height >> count;
    // The count starts at 0, so an empty text gives no lines, and the size checks in the tests
    // catch that.
    std::vector<Line> lines(count);
    for (Line& line : lines) {
        std::size_t points = 0;
        in >> points;
        line.resize(points);
        for (Point2& p : line) in >> p.x >> p.y;
    }
    return lines;
}

// Each test gets a fresh folder with the uniform field and a seeds file in it, and runs the
// program through place().
class SeedsCli : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(field_, uniform_field);
        // Two seeds, (300, 100) and (400, 400), amid what the reader has to cope with: a comment
        // line, a blank line, leading spaces, a comma in place of the space, and a comment after a
        // seed.
        write_file(seeds_, "300 100\n# a comment line\n\n  400,400  # and one after a seed\n");
    }
    ChildResult place(std::vector<std::string> args) {
        ChildOptions options;
        options.args = std::move(args);
        return run_child(dir_, options);
    }
    // Must stay ahead of field_ and seeds_: members are initialised in the order of their
    // declaration, and both paths are made from this folder.
    TempDir dir_;
    std::string const field_ = dir_.file("uniform.vec");
    std::string const seeds_ = dir_.file("seeds.txt");
};

TEST_F(SeedsCli, SeedsGrowFirstInTheirOrderAndATooCloseOneIsSkipped) {
    std::string const out = dir_.file("p.txt");
    // Four seeds in all: two from --seed, once with a space and once with an equals sign, then the
    // two of the file. The second lies 3 units from the horizontal line through the first and is
    // the one to be skipped.
    ChildResult const run =
        place({field_, "--seed", "100,200", "--seed=100,203", "--seeds", seeds_, "-o", out, "--stl", "-"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> const log = lines_of(run.err);
    ASSERT_GE(log.size(), 3u);
    // Seeds are reported in the order they are tried, so the skipped seed comes after the first
    // one and ahead of those from the file. The entry between, log[1], is not checked.
    EXPECT_EQ(log[0], "100 200 first seed point");
    EXPECT_EQ(log[2], "100 203 seed point skipped: too close to a placed streamline");
    std::vector<Line> const lines = lines_of_placement(read_file(out));
    // Three of the four seeds give a line. More than three lines means that the placement went on
    // by itself after the user's seeds.
    ASSERT_GT(lines.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // The heights expected are those of the seeds that were kept, in command-line order: 200
        // from --seed, then 100 and 400 from the file. A line at 203 would shift the rest and fail
        // here.
        double const y = k == 0 ? 200 : k == 1 ? 100 : 400;
        ASSERT_GE(lines[k].size(), 2u);
        // Exact equality holds because the field has no vertical component: a line never leaves
        // the height of its seed.
        for (Point2 const p : lines[k]) EXPECT_EQ(p.y, y) << "line " << k;
        // The points are listed from the downstream end: the field points to growing x, yet the
        // line starts at 512 and ends at 0.
        EXPECT_EQ(lines[k].front().x, 512) << "line " << k << " runs across the domain";
        EXPECT_EQ(lines[k].back().x, 0) << "line " << k;
    }
}

TEST_F(SeedsCli, ForwardLinesEndAtTheirSeeds) {
    std::string const out = dir_.file("p.txt");
    ChildResult const run =
        place({field_, "--quiet", "--seed", "100,200", "--integration-direction", "forward", "-o", out});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<Line> const lines = lines_of_placement(read_file(out));
    ASSERT_GT(lines.size(), 1u);
    // Going forward only, the line covers the stretch from the seed at x = 100 to the right edge.
    // As the downstream end is listed first, the seed is the last point.
    EXPECT_EQ(lines[0].front().x, 512);
    EXPECT_EQ(lines[0].back().x, 100);
    EXPECT_EQ(lines[0].back().y, 200);
}

// Seeds are in the field's coordinates: (-1.5, 0) in a field from -3 to 3 is
// (128, 256) of the 512-unit domain, the placement of the .vec of the same
// samples seeded there.
TEST_F(SeedsCli, SeedsAreInTheFieldsCoordinates) {
    // One unit of the field is 512 / 6 units of the domain. Hence x = (-1.5 + 3) * 512 / 6 = 128,
    // y = (0 + 3) * 512 / 6 = 256, and the separating distance 0.1171875 becomes 10. With all
    // three converted, the two runs ask for the same placement and their files can be compared
    // byte by byte.
    std::string const data = dir_.file("data.stl"), vec = dir_.file("vec.stl");
    ASSERT_EQ(place({data_file("common_field.npz"), "--quiet", "--separating-distance", "0.1171875", "--seed", "-1.5,0",
                     "--coordinates", "domain", "--stl", data})
                  .exit_code,
              0);
    ASSERT_EQ(place({data_file("common_field.vec"), "--quiet", "--separating-distance", "10", "--seed", "128,256",
                     "--stl", vec})
                  .exit_code,
              0);
    EXPECT_EQ(read_file(data), read_file(vec));
    ChildResult const none = place({data_file("common_field.vec"), "--quiet", "--stl", dir_.file("none.stl")});
    EXPECT_NE(read_file(dir_.file("none.stl")), read_file(vec)) << "the seed changes the placement";
}

// One command line to be refused and the message for it, without the program's name in front and
// the newline behind, which the test adds. The placeholders are needed because the table is built
// before a test has its temporary folder.
struct SeedUsageCase {
    char const* name;
    std::vector<std::string> args;  // "@field" and "@file" stand for the field and a seeds file
    std::string file;               // the seeds file's content
    char const* message;            // "@file" stands for the seeds file's path
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(SeedUsageCase const& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one that SeedsCli already has.
class SeedsCliUsage : public SeedsCli, public ::testing::WithParamInterface<SeedUsageCase> {};

TEST_P(SeedsCliUsage, ExitsWithTwoNamingTheOption) {
    SeedUsageCase const& c = GetParam();
    std::string const file = dir_.file("bad seeds.txt");
    write_file(file, c.file);
    std::vector<std::string> args;
    // An argument is replaced only when it is a placeholder as a whole, so text that merely
    // contains "@file" passes unchanged.
    for (std::string const& arg : c.args) args.push_back(arg == "@field" ? field_ : arg == "@file" ? file : arg);
    // Every case names an output, so none is refused for the lack of one, and the last check can
    // look whether something was written to it.
    args.insert(args.end(), {"--stl", dir_.file("out.stl")});
    ChildResult const run = place(args);
    EXPECT_EQ(run.exit_code, 2);
    std::string message = c.message;
    // Replaces the first "@file" only, which takes 5 characters. A message without it stays as it
    // is.
    if (std::size_t const at = message.find("@file"); at != std::string::npos) message.replace(at, 5, file);
    EXPECT_EQ(run.err, "corvane-place: " + message + "\n");
    EXPECT_EQ(read_file(dir_.file("out.stl")), "") << "nothing may be written";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeedsCliUsage,
    ::testing::Values(
        SeedUsageCase{"seed_without_comma",
                      {"@field", "--seed", "100"},
                      "",
                      "--seed must be X,Y with two finite "
                      "numbers, got '100'"},
        SeedUsageCase{"seed_not_a_number",
                      {"@field", "--seed", "100,y"},
                      "",
                      "--seed must be X,Y with two finite numbers, got '100,y'"},
        SeedUsageCase{"seed_infinite",
                      {"@field", "--seed", "inf,3"},
                      "",
                      "--seed must be X,Y with two finite numbers, got 'inf,3'"},
        SeedUsageCase{"seed_outside",
                      {"@field", "--seed", "10,10", "--seed", "600,3"},
                      "",
                      "--seed: seed 2 (600, 3) lies outside the field's domain, x 0 to 512 and y 0 to 512"},
        SeedUsageCase{"seeds_file_missing",
                      {"@field", "--seeds", "no such file"},
                      "",
                      "--seeds 'no such file': cannot open the file"},
        SeedUsageCase{"seeds_file_three_numbers",
                      {"@field", "--seeds", "@file"},
                      "1 2\n\n3 4 5\n",
                      "--seeds '@file' line 3: expected two finite numbers x y, got '3 4 5'"},
        SeedUsageCase{"seeds_file_word",
                      {"@field", "--seeds", "@file"},
                      "1 2\nx 4\n",
                      "--seeds '@file' line 2: expected two finite numbers x y, got 'x 4'"},
        SeedUsageCase{"seeds_file_outside",
                      {"@field", "--seeds", "@file"},
                      "1 2\n1 -2\n",
                      "--seed: seed 2 (1, -2) lies outside the field's domain, x 0 to 512 and y 0 to 512"},
        SeedUsageCase{"direction_unknown",
                      {"@field", "--integration-direction", "up"},
                      "",
                      "--integration-direction must be both, forward or backward, got 'up'"},
        SeedUsageCase{"seed_with_geographic",
                      {"@field", "--geographic", "--seed", "10,10"},
                      "",
                      "--geographic places on the field's sinusoidal view and takes no --seed or --seeds"},
        SeedUsageCase{"direction_twice",
                      {"@field", "--integration-direction", "forward", "--integration-direction", "both"},
                      "",
                      "--integration-direction is given more than once"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::testing
