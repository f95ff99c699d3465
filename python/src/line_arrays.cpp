#include "python/src/line_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <pybind11/numpy.h>

namespace corvane::python {

namespace py = pybind11;
using namespace py::literals;

namespace {

using Points = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Offsets = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// The points' rows and the offsets checked: offsets rise from 0 to the
// number of points, so every line is points[offsets[i]:offsets[i + 1]].
void check(Points const& points, Offsets const& offsets) {
    if (points.ndim() != 2 || points.shape(1) != 2) throw py::value_error("points must be an (n, 2) array");
    if (offsets.ndim() != 1 || offsets.shape(0) < 1) throw py::value_error("offsets must be a 1-D array from 0");
    std::int64_t const* o = offsets.data();
    py::ssize_t const lines = offsets.shape(0) - 1;
    if (o[0] != 0 || o[lines] != points.shape(0)) throw py::value_error("offsets must run from 0 to the points");
    for (py::ssize_t i = 0; i < lines; ++i)
        if (o[i + 1] < o[i]) throw py::value_error("offsets must not decrease");
}

// Where arrowheads sit on each line, as the package's rule places them:
// every `spacing` of arc length from half a spacing in, or at the middle of
// a line shorter than a spacing, on lines at least `shortest` long; each
// the index of the first point at or past that arc length (the one before
// it the other end of the head's segment). The arithmetic is NumPy's:
// arc lengths summed point by point from hypot, positions as arange makes
// them, the search as searchsorted's, so the heads are where they were.
std::vector<std::int64_t> head_points(double const* xy, std::int64_t const* offsets, py::ssize_t lines, double shortest,
                                      double spacing) {
    std::vector<std::int64_t> heads;
    std::vector<double> arc;
    std::vector<double> at;
    for (py::ssize_t line = 0; line < lines; ++line) {
        std::int64_t const first = offsets[line];
        std::int64_t const n = offsets[line + 1] - first;
        if (n < 2) continue;
        double const* p = xy + 2 * first;
        arc.assign(static_cast<std::size_t>(n), 0.0);
        double sum = 0.0;
        for (std::int64_t k = 1; k < n; ++k) {
            sum += std::hypot(p[2 * k] - p[2 * k - 2], p[2 * k + 1] - p[2 * k - 1]);
            arc[static_cast<std::size_t>(k)] = sum;
        }
        double const length = arc.back();
        if (length < shortest) continue;
        at.clear();
        if (length >= spacing) {
            double const start = spacing * 0.5;
            // arange's values: start, start + step, then start + i times
            // the difference of those two.
            std::int64_t const count = static_cast<std::int64_t>(std::ceil((length - start) / spacing));
            if (count >= 1) at.push_back(start);
            if (count >= 2) at.push_back(start + spacing);
            double const delta = (start + spacing) - start;
            for (std::int64_t i = 2; i < count; ++i) at.push_back(start + static_cast<double>(i) * delta);
        } else {
            at.push_back(length * 0.5);
        }
        for (double const a : at) {
            auto const k = std::lower_bound(arc.begin(), arc.end(), a) - arc.begin();
            heads.push_back(first + std::clamp<std::int64_t>(k, 1, n - 1));
        }
    }
    return heads;
}

// NumPy's pairwise summation of n doubles (its add.reduce on a contiguous
// array), so that sums come out as the same doubles as NumPy's.
double pairwise_sum(double const* a, std::int64_t n) {
    if (n < 8) {
        double sum = 0.0;
        for (std::int64_t i = 0; i < n; ++i) sum += a[i];
        return sum;
    }
    if (n <= 128) {
        double r[8];
        for (int j = 0; j < 8; ++j) r[j] = a[j];
        std::int64_t i = 8;
        for (; i < n - (n % 8); i += 8)
            for (int j = 0; j < 8; ++j) r[j] += a[i + j];
        double sum = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) sum += a[i];
        return sum;
    }
    std::int64_t half = n / 2;
    half -= half % 8;
    return pairwise_sum(a, half) + pairwise_sum(a + half, n - half);
}

// One line's length with x measured in widths and y in heights, as the
// package's NumPy code had it: the steps of all the lines one after another,
// the step from each line to the next made 0 and counted with the line
// before it (every line but the last), and each line's share reduced as
// add.reduceat does (its first value, then the rest summed pairwise).
double axes_length(double const* p, std::int64_t n, bool last, double width, double height,
                   std::vector<double>& steps) {
    std::int64_t const share = last ? n - 1 : n;
    if (share < 1) return 0.0;
    steps.assign(static_cast<std::size_t>(share), 0.0);
    for (std::int64_t k = 1; k < n; ++k)
        steps[static_cast<std::size_t>(k - 1)] =
            std::hypot((p[2 * k] - p[2 * k - 2]) / width, (p[2 * k + 1] - p[2 * k - 1]) / height);
    return steps[0] + pairwise_sum(steps.data() + 1, share - 1);
}

// Whether each line is longer than `shortest` in axes units, as
// axes_length measures it: summed first with sqrt, several times faster
// than hypot, and measured exactly only where that sum lies within a
// millionth of `shortest`, far beyond the two ways' difference in rounding.
std::vector<std::uint8_t> longer_than(double const* xy, std::int64_t const* offsets, py::ssize_t lines, double width,
                                      double height, double shortest) {
    std::vector<std::uint8_t> longer(static_cast<std::size_t>(lines), 0);
    std::vector<double> steps;
    for (py::ssize_t line = 0; line < lines; ++line) {
        std::int64_t const first = offsets[line];
        std::int64_t const n = offsets[line + 1] - first;
        double const* p = xy + 2 * first;
        double sum = 0.0;
        for (std::int64_t k = 1; k < n; ++k) {
            double const dx = (p[2 * k] - p[2 * k - 2]) / width, dy = (p[2 * k + 1] - p[2 * k - 1]) / height;
            sum += std::sqrt(dx * dx + dy * dy);
        }
        if (std::abs(sum - shortest) <= 1e-6 * std::abs(shortest) || !std::isfinite(sum))
            sum = axes_length(p, n, line + 1 == lines, width, height, steps);
        longer[static_cast<std::size_t>(line)] = sum > shortest ? 1 : 0;
    }
    return longer;
}

}  // namespace

void bind_line_arrays(py::module_& m) {
    m.def(
        "longer_than",
        [](Points const& points, Offsets const& offsets, double width, double height, double shortest) {
            check(points, offsets);
            std::vector<std::uint8_t> longer;
            {
                py::gil_scoped_release const release;
                longer = longer_than(points.data(), offsets.data(), offsets.shape(0) - 1, width, height, shortest);
            }
            py::array_t<bool> out(static_cast<py::ssize_t>(longer.size()));
            std::copy(longer.begin(), longer.end(), out.mutable_data());
            return out;
        },
        "points"_a, "offsets"_a, "width"_a, "height"_a, "shortest"_a,
        "Whether each line's length in axes units (x in widths, y in heights) is greater than shortest.");
    m.def(
        "head_points",
        [](Points const& points, Offsets const& offsets, double shortest, double spacing) {
            check(points, offsets);
            if (!(spacing > 0.0)) throw py::value_error("spacing must be positive");
            std::vector<std::int64_t> heads;
            {
                py::gil_scoped_release const release;
                heads = head_points(points.data(), offsets.data(), offsets.shape(0) - 1, shortest, spacing);
            }
            py::array_t<std::int64_t> out(static_cast<py::ssize_t>(heads.size()));
            std::copy(heads.begin(), heads.end(), out.mutable_data());
            return out;
        },
        "points"_a, "offsets"_a, "shortest"_a, "spacing"_a,
        "The indices into points of the arrowheads' points along every line.");
}

}  // namespace corvane::python
