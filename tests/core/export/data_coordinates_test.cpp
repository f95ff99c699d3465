/*
 * Checks the conversion of a placement from domain units to the field's own coordinates, and what
 * the ASCII and VTK writers make of the result. One field carries a data frame and must be
 * converted; the other has none and must come back unchanged.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ascii_export.h"
#include "export/data_coordinates.h"
#include "export/vtk_export.h"

namespace corvane {
namespace {

// A field on x in [10, 14], y in [-1, 1]: 4 data units across 512 domain
// units, so one domain unit is 1/128.
RegularGridField framed_field() {
    // 5 x 3 grid points need 15 vectors. From the origin (10, -1) with spacing 1, they reach 10 +
    // 4 = 14 and -1 + 2 = 1.
    return RegularGridField(std::vector<Vector2>(15, Vector2{1.0, 0.0}), 5, 3, DataFrame{10.0, -1.0, 1.0, 1.0}, {});
}

template <class Writer>
std::string written(Writer writer, PlacementGeometry const& geometry) {
    std::ostringstream out;
    writer(out, geometry);
    return out.str();
}

TEST(DataCoordinates, TheWritersGivePositionsInTheFieldsOwnCoordinates) {
    RegularGridField const field = framed_field();
    std::vector<std::vector<Point2>> const streamlines{{{0.0, 0.0}, {128.0, 64.0}, {512.0, 256.0}}};
    PlacementGeometry const domain{field.bounding_box(), streamlines};
    // Must outlive the returned geometry, which may refer to points stored here.
    std::vector<std::vector<Point2>> storage;
    PlacementGeometry const data = geometry_in_data_coordinates(domain, field, storage);
    ASSERT_TRUE(data.in_data_coordinates);
    // Exact comparison works because 1/128 is a power of two.
    EXPECT_EQ(data.data_units_per_domain_unit, 1.0 / 128.0);

    // The point (128, 64) becomes (10 + 128/128, -1 + 64/128) = (11, -0.5).
    EXPECT_EQ(written(write_ascii, data), "4 2\n1\n3\n10 -1\n11 -0.5\n14 1\n");
    std::string const vtk = written(write_vtk, data);
    EXPECT_NE(vtk.find("POINTS 3 double\n10 -1 0\n11 -0.5 0\n14 1 0\n"), std::string::npos) << vtk;
}

TEST(DataCoordinates, AFieldWithoutAFrameKeepsTheDomainGeometry) {
    RegularGridField const field(std::vector<Vector2>(4, Vector2{1.0, 0.0}), 2, 2);
    std::vector<std::vector<Point2>> const streamlines{{{1.0, 2.0}}};
    PlacementGeometry const domain{field.bounding_box(), streamlines};
    std::vector<std::vector<Point2>> storage;
    PlacementGeometry const same = geometry_in_data_coordinates(domain, field, storage);
    EXPECT_FALSE(same.in_data_coordinates);
    // Equal addresses show that the result still views the caller's streamlines and copied
    // nothing.
    EXPECT_EQ(same.streamlines.data(), streamlines.data());
    EXPECT_TRUE(storage.empty());
    EXPECT_EQ(written(write_ascii, same), written(write_ascii, domain));
}

}  // namespace
}  // namespace corvane
