// Built only with CORVANE_EXPENSIVE_CHECKS: an insertion or removal that
// leaves the triangulation invalid stops the program and names itself.

#ifdef CORVANE_EXPENSIVE_CHECKS

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "triangulation/delaunay_triangulation.h"

namespace corvane {
namespace {

struct BrokenCase {
    char const* name;
    std::function<void(DelaunayTriangulation&, VertexHandle near_the_corner)> operation;
    char const* message;
};

class ExpensiveChecks : public ::testing::TestWithParam<BrokenCase> {};

// A 10 by 10 grid whose corner vertex (0, 0) is made to point at a face of
// the opposite side's corner (0, 9), one it does not belong to. The operation
// works at the far corner (9, 9), so it neither uses nor mends that link, and
// only the check afterwards can find the fault.
TEST_P(ExpensiveChecks, StopAtTheOperationThatLeavesAFault) {
    DelaunayTriangulation t;
    VertexHandle corner = nullptr, opposite = nullptr, far = nullptr;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            VertexHandle const v = t.insert({i + 0.01 * j, j + 0.013 * i});
            if (i == 0 && j == 0) corner = v;
            if (i == 0 && j == 9) opposite = v;
            if (i == 9 && j == 9) far = v;
        }
    }
    corner->set_face(opposite->face());
    EXPECT_DEATH(GetParam().operation(t, far), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Triangulation, ExpensiveChecks,
                         ::testing::Values(BrokenCase{"insertion",
                                                      [](DelaunayTriangulation& t, VertexHandle) {
                                                          t.insert({8.7, 8.6});
                                                      },
                                                      "invalid triangulation after insertion: .*vertex"},
                                           BrokenCase{"removal",
                                                      [](DelaunayTriangulation& t, VertexHandle far) { t.remove(far); },
                                                      "invalid triangulation after removal: .*vertex"}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane

#endif
