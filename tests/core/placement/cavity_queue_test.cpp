// The cavity windows, the queue's pop and the lists a streamline leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "placement/streamline_placement.h"
#include "support/placement_access.h"
#include "support/test_fields.h"

namespace corvane {
namespace {

using Access = PlacementTestAccess;

class CavityQueue : public ::testing::Test {
protected:
    RegularGridField field = testing::sampled_field(5, 5, [](double, double) { return Vector2{1.0, 0.0}; });
    StreamlineIntegrator integrator{1.0};
    StreamlinePlacement placement{
        field, integrator, {.separating_distance = 12.0, .saturation_ratio = 1.6, .first_streamline_only = true}};

    void SetUp() override { Access::queue(placement).clear(); }

    // A cavity of the given radius; its vertices are some live vertex so that
    // a push accepts it (a window slot never fed has none).
    Cavity cavity(double radius) {
        VertexHandle const v = *placement.triangulation_ref().finite_vertices().begin();
        return {v, v, v, {radius, radius}, radius};
    }

    std::vector<double> queued_radii() {
        std::vector<double> radii;
        for (Cavity const& c : Access::queue(placement)) radii.push_back(c.radius);
        std::sort(radii.begin(), radii.end());
        return radii;
    }

    void feed_all(std::vector<double> const& radii) {
        CavityWindow& w = Access::right_window(placement);
        w = CavityWindow{};
        for (double r : radii) Access::feed(placement, w, cavity(r));
    }
};

// 30, then 40 (the second cavity is not compared with the maximum), then 35:
// 40 is a local maximum (40 >= 30 and 40 >= 35) and is pushed; 35 replaces
// the maximum 30.
TEST_F(CavityQueue, WindowPushesLocalMaximaAndKeepsTheSideMaximum) {
    feed_all({30, 40, 35});
    EXPECT_EQ(queued_radii(), std::vector<double>({40}));
    EXPECT_EQ(Access::right_window(placement).maximum.radius, 35);
    EXPECT_EQ(Access::right_window(placement).count, 3);
}

// Equal radii: each middle cavity of the run passes both >= tests and is
// pushed; the maximum moves to the latest of them.
TEST_F(CavityQueue, EqualRadiiPushEveryMiddleCavity) {
    feed_all({20, 20, 20, 20});
    EXPECT_EQ(queued_radii(), std::vector<double>({20, 20}));
    CavityWindow const& w = Access::right_window(placement);
    EXPECT_EQ(w.maximum.centre.x, 20);
    EXPECT_EQ(w.count, 4);
}

TEST_F(CavityQueue, DefaultCavityIsNeverPushed) {
    Access::push(placement, Cavity{});
    EXPECT_TRUE(Access::queue(placement).empty());
}

// A face that exists: its circle's centre becomes the seed.
Cavity live_cavity(StreamlinePlacement const& p, double radius) {
    FaceHandle const f = *p.triangulation_ref().finite_faces().begin();
    return {f->vertex(0), f->vertex(1), f->vertex(2), {1.0, 2.0}, radius};
}

TEST_F(CavityQueue, PopOfTheLastLiveEntrySetsTheSeedAndReturnsFalse) {
    Access::push(placement, live_cavity(placement, 50));
    EXPECT_FALSE(Access::pop(placement));
    EXPECT_EQ(placement.seed().x, 1.0);
    EXPECT_EQ(Access::biggest(placement).radius, 50);
}

// Stale entries on top are dropped; the first live one becomes the seed, and
// the pop returns true because an entry remains behind it.
TEST_F(CavityQueue, PopDiscardsStaleEntriesUntilALiveOne) {
    Cavity stale = cavity(90);  // the same vertex three times is never a face
    Access::push(placement, stale);
    Access::push(placement, cavity(80));
    Access::push(placement, live_cavity(placement, 70));
    Access::push(placement, cavity(10));
    EXPECT_TRUE(Access::pop(placement));
    EXPECT_EQ(placement.seed().x, 1.0);
    EXPECT_EQ(Access::biggest(placement).radius, 70);
    EXPECT_EQ(queued_radii(), std::vector<double>({10}));
}

TEST_F(CavityQueue, PopOfAnEmptyQueueEndsThePlacement) {
    Point2 const seed = placement.seed();
    EXPECT_FALSE(Access::pop(placement));
    EXPECT_EQ(placement.seed().x, seed.x);
    EXPECT_EQ(placement.seed().y, seed.y);
}

// After both passes the seed stands once among the points and its vertex
// twice in a row among the vertices.
TEST_F(CavityQueue, SeedStandsOnceInPointsAndTwiceInVertices) {
    std::deque<Point2> points;
    std::deque<VertexHandle> vertices;
    Point2 const seed{300.5, 100.25};
    Access::grow(placement, field, integrator, seed, points, vertices, 1);
    auto const at_seed = [&](Point2 p) { return p.x == seed.x && p.y == seed.y; };
    EXPECT_EQ(std::count_if(points.begin(), points.end(), at_seed), 1);
    auto const twice = std::adjacent_find(vertices.begin(), vertices.end());
    ASSERT_NE(twice, vertices.end());
    EXPECT_TRUE(at_seed((*twice)->point));
    EXPECT_EQ(std::adjacent_find(std::next(twice), vertices.end()), vertices.end());
    // Points run with the field: the forward end first.
    EXPECT_GT(points.front().x, seed.x);
    EXPECT_LT(points.back().x, seed.x);
}

}  // namespace
}  // namespace corvane
