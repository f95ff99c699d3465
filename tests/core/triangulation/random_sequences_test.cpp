// Long seeded sequences of insertions and removals on the kinds of input the
// placement produces, with the whole triangulation checked after every step.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/triangulation_helpers.h"
#include "triangulation/delaunay_triangulation.h"

namespace corvane {
namespace {

using Rng = std::mt19937;

int uniform_int(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
double uniform_real(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// Each source draws the next point; some keep state to sample curves in order.
class PointSource {
public:
    virtual ~PointSource() = default;
    virtual Point2 next(Rng& rng) = 0;
};

class UniformSource : public PointSource {
public:
    Point2 next(Rng& rng) override { return {uniform_real(rng, 0, 512), uniform_real(rng, 0, 512)}; }
};

// A small integer grid: many duplicates, collinear rows and cocircular squares.
class GridSource : public PointSource {
public:
    Point2 next(Rng& rng) override { return {double(uniform_int(rng, 0, 7)), double(uniform_int(rng, 0, 7))}; }
};

// Mostly the exact line y = 3x - 7 (integer x), sometimes a point off it, so
// the dimension moves between 1 and 2.
class LineSource : public PointSource {
public:
    Point2 next(Rng& rng) override {
        double const x = uniform_int(rng, -20, 20);
        if (uniform_int(rng, 0, 9) == 0) return {x, 3 * x - 7 + uniform_int(rng, -3, 3)};
        return {x, 3 * x - 7};
    }
};

// Integer points on the circles x^2 + y^2 = 25 k^2 (k = 1, 2, 3), twelve per
// circle from the 3-4-5 triangle, and the corners of axis-parallel squares.
class CocircularSource : public PointSource {
public:
    Point2 next(Rng& rng) override {
        if (uniform_int(rng, 0, 3) == 0) {
            int const side = uniform_int(rng, 1, 4);
            int const corner = uniform_int(rng, 0, 3);
            double const x = uniform_int(rng, -6, 2) + (corner & 1 ? side : 0);
            double const y = uniform_int(rng, -6, 2) + (corner & 2 ? side : 0);
            return {x, y};
        }
        static constexpr int circle[12][2] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                              {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
        int const k = uniform_int(rng, 1, 3);
        auto const& c = circle[uniform_int(rng, 0, 11)];
        return {double(k * c[0]), double(k * c[1])};
    }
};

// Samples taken in order along straight lines, as a streamline's are, each
// line starting somewhere new after a random length.
class StraightLinesSource : public PointSource {
public:
    Point2 next(Rng& rng) override {
        if (left_ == 0) {
            at_ = {uniform_real(rng, 0, 100), uniform_real(rng, 0, 100)};
            double const angle = uniform_real(rng, 0, 6.283185307179586);
            step_ = {0.7 * std::cos(angle), 0.7 * std::sin(angle)};
            if (uniform_int(rng, 0, 2) == 0) step_ = {0.5, 0};  // axis-parallel: exactly collinear
            left_ = uniform_int(rng, 5, 60);
        }
        --left_;
        at_ = at_ + step_;
        return at_;
    }

private:
    Point2 at_;
    Vector2 step_;
    int left_ = 0;
};

// Samples in order along circles around random centres.
class CirclesSource : public PointSource {
public:
    Point2 next(Rng& rng) override {
        if (left_ == 0) {
            centre_ = {uniform_real(rng, 20, 80), uniform_real(rng, 20, 80)};
            radius_ = uniform_real(rng, 2, 30);
            angle_ = uniform_real(rng, 0, 6.283185307179586);
            left_ = uniform_int(rng, 10, 80);
        }
        --left_;
        angle_ += 0.9 / radius_;
        return {centre_.x + radius_ * std::cos(angle_), centre_.y + radius_ * std::sin(angle_)};
    }

private:
    Point2 centre_;
    double radius_ = 1;
    double angle_ = 0;
    int left_ = 0;
};

// Pairs of points mirrored in the diagonal y = x, as a field symmetric about
// its diagonal produces: many exactly cocircular quadruples whose in-circle
// formula rounds to either side.
class MirroredSource : public PointSource {
public:
    Point2 next(Rng& rng) override {
        if (mirror_pending_) {
            mirror_pending_ = false;
            return {last_.y, last_.x};
        }
        last_ = {uniform_real(rng, 0, 50), uniform_real(rng, 0, 50)};
        mirror_pending_ = true;
        return last_;
    }

private:
    Point2 last_;
    bool mirror_pending_ = false;
};

struct SequenceCase {
    char const* name;
    std::unique_ptr<PointSource> (*make_source)();
    std::uint32_t seed;
    int steps;
    int removal_percent;
};

void PrintTo(SequenceCase const& c, std::ostream* out) { *out << c.name << " (seed " << c.seed << ")"; }

template <class Source>
std::unique_ptr<PointSource> make() {
    return std::make_unique<Source>();
}

class RandomSequence : public ::testing::TestWithParam<SequenceCase> {};

// The reference model is the set of distinct points inserted and not yet
// removed, with the vertex the triangulation answered for each.
TEST_P(RandomSequence, StaysValidAfterEveryInsertionAndRemoval) {
    SequenceCase const& c = GetParam();
    std::unique_ptr<PointSource> const source = c.make_source();
    Rng rng(c.seed);
    DelaunayTriangulation t;
    std::map<std::pair<double, double>, VertexHandle> model;
    std::vector<VertexHandle> live;
    VertexHandle last = nullptr;

    auto const check = [&](int step, char const* what) {
        ASSERT_EQ(t.number_of_vertices(), model.size())
            << "seed " << c.seed << ", step " << step << " (" << what << ")";
        ASSERT_TRUE(testing::is_valid(t)) << "seed " << c.seed << ", step " << step << " (" << what << ")";
    };
    auto const remove_at = [&](std::size_t k) {
        VertexHandle const v = live[k];
        model.erase({v->point.x, v->point.y});
        live[k] = live.back();
        live.pop_back();
        if (v == last) last = nullptr;
        t.remove(v);
    };

    for (int step = 0; step < c.steps; ++step) {
        if (!live.empty() && uniform_int(rng, 0, 99) < c.removal_percent) {
            remove_at(std::size_t(uniform_int(rng, 0, int(live.size()) - 1)));
            check(step, "removal");
        } else {
            Point2 const p = source->next(rng);
            VertexHandle const v = t.insert(p, last != nullptr ? last->face() : nullptr);
            ASSERT_NE(v, nullptr) << "seed " << c.seed << ", step " << step;
            EXPECT_TRUE(v->point.x == p.x && v->point.y == p.y) << "seed " << c.seed << ", step " << step;
            auto const [at, added] = model.emplace(std::make_pair(p.x, p.y), v);
            if (added) {
                live.push_back(v);
            } else {
                ASSERT_EQ(at->second, v) << "a repeated point must answer its vertex; seed " << c.seed << ", step "
                                         << step;
            }
            last = v;
            check(step, "insertion");
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Down to the infinite vertex alone, through every lower dimension.
    while (!live.empty()) {
        remove_at(live.size() - 1);
        check(c.steps, "draining");
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(t.dimension(), -1);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RandomSequence,
                         ::testing::Values(SequenceCase{"uniform", make<UniformSource>, 1, 1500, 30},
                                           SequenceCase{"uniform_heavy_removal", make<UniformSource>, 2, 1500, 48},
                                           SequenceCase{"integer_grid", make<GridSource>, 3, 1500, 30},
                                           SequenceCase{"integer_grid_heavy_removal", make<GridSource>, 4, 1500, 48},
                                           SequenceCase{"collinear", make<LineSource>, 5, 1500, 35},
                                           SequenceCase{"cocircular", make<CocircularSource>, 6, 1500, 30},
                                           SequenceCase{"along_straight_lines", make<StraightLinesSource>, 7, 1500, 25},
                                           SequenceCase{"along_circles", make<CirclesSource>, 8, 1500, 25},
                                           SequenceCase{"mirrored_in_the_diagonal", make<MirroredSource>, 9, 1500, 25}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
