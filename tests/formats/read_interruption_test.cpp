// A long parse of a large file asks whether to stop now and then: a yes
// abandons the read with "interrupted", and no answers leave the field as
// a read without the question gives it.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/read_field.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// 400 by 400 nodes: more values than two questions apart in every format.
constexpr int side = 400;

// One row per node, x running fastest, so the 160000 rows make a complete grid. The header line
// names the columns; u is i - j and v is 0.5 throughout.
std::string csv_text() {
    std::string text = "x,y,u,v\n";
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            text += std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(i - j) + ",0.5\n";
    return text;
}

// The declared POINT_DATA count and the loop both come from side * side and must stay equal. Node
// k = 401 writes "1 1 0": column 1, row 1, and a zero third component for the planar field.
std::string vtk_text() {
    std::string text = "# vtk DataFile Version 3.0\nlarge\nASCII\nDATASET STRUCTURED_POINTS\nDIMENSIONS " +
                       std::to_string(side) + " " + std::to_string(side) +
                       " 1\nORIGIN 0 0 0\nSPACING 1 1 1\nPOINT_DATA " + std::to_string(side * side) +
                       "\nVECTORS velocity float\n";
    for (int k = 0; k < side * side; ++k) text += std::to_string(k % side) + " " + std::to_string(k / side) + " 0\n";
    return text;
}

// The header gives the two counts, then comes one vector per line. The periods 7 and 5 do not
// divide 400 evenly in the case of 7, so the rows differ in u.
std::string vec_text() {
    std::string text = std::to_string(side) + " " + std::to_string(side) + "\n";
    for (int k = 0; k < side * side; ++k) text += std::to_string(k % 7) + " " + std::to_string(k % 5) + "\n";
    return text;
}

// numpy.savez_compressed, 512 by 512 float64: three inflated pieces of u.
bool write_deflated_npz(std::string const& path) {
    // The script stands in double quotes and the path in single quotes, so the path must not hold
    // a single quote. If Python or NumPy is absent the command returns nonzero, and the test stops
    // at its ASSERT_TRUE on the writer.
    std::string const command =
        "/usr/bin/python3 -c \"import numpy as n, sys; u = n.arange(512 * 512.0).reshape(512, "
        "512); n.savez_compressed(sys.argv[1], u=u, v=-u)\" '" +
        path + "'";
    return std::system(command.c_str()) == 0;
}

// The extension in the name selects the reader, since the test passes no format.
struct LargeFile {
    char const* name;
    std::function<bool(std::string const&)> write;
};

class ReadInterruption : public ::testing::TestWithParam<LargeFile> {};

TEST_P(ReadInterruption, AYesAbandonsTheReadAndNoAnswersChangeNothing) {
    TempDir const dir;
    std::string const path = dir.file(GetParam().name);
    ASSERT_TRUE(GetParam().write(path));

    int asked = 0;
    formats::ReadOptions stopping;
    // Only the second question gets a yes, so the first shows that a no lets the parse go on. A
    // reader that asked again after the yes would bring the count to 3, and one that asked just
    // once would finish the read; both fail below.
    stopping.interrupted = [&] { return ++asked == 2; };
    formats::FieldReadResult const stopped = formats::read_field(path, stopping);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.error, "interrupted");
    EXPECT_EQ(asked, 2);

    formats::FieldReadResult const plain = formats::read_field(path);
    ASSERT_TRUE(plain) << plain.error;
    formats::ReadOptions going_on;
    going_on.interrupted = [] { return false; };
    formats::FieldReadResult const asked_read = formats::read_field(path, going_on);
    ASSERT_TRUE(asked_read) << asked_read.error;
    EXPECT_EQ(asked_read.format, plain.format);
    EXPECT_EQ(asked_read.field->x_samples(), plain.field->x_samples());
    EXPECT_EQ(asked_read.field->y_samples(), plain.field->y_samples());
    std::vector<Vector2> const& samples = asked_read.field->samples();
    // The sizes must match before memcmp, which would otherwise read past the shorter array.
    ASSERT_EQ(samples.size(), plain.field->samples().size());
    // Comparing bytes is stricter than ==: it tells -0.0 from 0.0, and the archive's first v is
    // written as -0.0.
    EXPECT_EQ(std::memcmp(samples.data(), plain.field->samples().data(), samples.size() * sizeof(Vector2)), 0);
}

// Gives the text writers the bool result that LargeFile::write asks for.
bool writes(std::string const& path, std::string const& text) {
    write_file(path, text);
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    LargeFiles, ReadInterruption,
    ::testing::Values(LargeFile{"large.csv", [](std::string const& path) { return writes(path, csv_text()); }},
                      LargeFile{"large.vtk", [](std::string const& path) { return writes(path, vtk_text()); }},
                      LargeFile{"large.vec", [](std::string const& path) { return writes(path, vec_text()); }},
                      LargeFile{"deflated.npz", write_deflated_npz}),
    [](auto const& info) {
        // GoogleTest names allow no dot, so "large.csv" becomes "large_csv". Each name above must
        // hold exactly one dot, because only the first is replaced.
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

}  // namespace
}  // namespace corvane::testing
