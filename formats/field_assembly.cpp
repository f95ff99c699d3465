/*
 * Turns the numbers a format reader has found into a RegularGridField, or into a message saying
 * why they make none. check_grid_counts bounds the node count that sample_buffer can then be sized
 * by, uniform_axis reduces an axis to its origin and spacing, and assemble_field joins samples,
 * frame and mask. Problems travel as text: an empty string means success, and read_failure puts
 * the input's name in front. No state is kept between calls.
 */
#include "formats/field_assembly.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <sys/mman.h>

namespace corvane::formats {

namespace {

// Each axis has at least 2 nodes, so a grid within this bound also has nx and ny that fit in an
// int32.
constexpr std::uint64_t max_nodes = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// A hundredth of a cell is below anything a picture shows, and above the
// rounding of coordinates written as text with six digits (a 2048-node axis
// so written is off by up to 0.2 % of a cell) or stored as float32.
constexpr double spacing_tolerance = 1e-2;

std::string counts_text(std::uint64_t nx, std::uint64_t ny) {
    return std::to_string(nx) + " columns by " + std::to_string(ny) + " rows";
}

// Undoes the row-major index k = row * nx + column: with nx = 4, k = 6 is column 2, row 1.
std::string node_text(std::size_t k, std::int32_t nx) {
    std::size_t const row = static_cast<std::size_t>(nx);
    return "the node at column " + std::to_string(k % row) + ", row " + std::to_string(k / row);
}

// Whether no component is NaN or infinite: the exponent bits of a double are
// all ones exactly then.
bool all_finite(std::vector<Vector2> const& samples) {
    constexpr std::uint64_t exponent = 0x7ff0000000000000;
    // Gathers the results without leaving the loop early, so the work does not depend on the
    // values.
    std::uint64_t non_finite = 0;
    for (Vector2 const& s : samples) {
        std::uint64_t x, y;
        // Copying the bits is the defined way to see a double as an integer; a pointer cast would
        // break the aliasing rules.
        std::memcpy(&x, &s.x, sizeof x);
        std::memcpy(&y, &s.y, sizeof y);
        non_finite |= static_cast<std::uint64_t>((x & exponent) == exponent) |
                      static_cast<std::uint64_t>((y & exponent) == exponent);
    }
    return non_finite == 0;
}

}  // namespace

void advise_huge_pages(void const* data, std::size_t bytes) {
    constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
    // The start is rounded up and the end down, so the advice covers whole 2 MiB pages inside the
    // buffer and none of its neighbours. For 4 MiB at 0x300000 the range is 0x400000 to 0x600000,
    // one huge page. A small buffer may hold none; then end is not above begin, and the
    // subtraction would give zero or wrap.
    std::uintptr_t const begin = (reinterpret_cast<std::uintptr_t>(data) + huge_page - 1) & ~(huge_page - 1);
    std::uintptr_t const end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge_page - 1);
    // Advice only: where the kernel declines, ordinary pages serve.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::vector<Vector2> sample_buffer(std::size_t count) {
    std::vector<Vector2> samples;
    // reserve fixes the address without writing any element. resize then stays within that
    // capacity, so its zeros are the first touch of the very range that was advised.
    samples.reserve(count);
    advise_huge_pages(samples.data(), count * sizeof(Vector2));
    samples.resize(count);
    return samples;
}

std::string number_text(double value) {
    // The longest shortest-form double takes 24 characters, so 32 are enough. to_chars writes no
    // terminating zero, hence the string is built from the range up to end.
    char buffer[32];
    auto const [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

FieldReadResult read_failure(std::string const& name, std::string const& problem) {
    FieldReadResult result;
    result.error = name + ": " + problem;
    return result;
}

// The order of the checks matters: the first rules out ny = 0 before the division by it, and the
// second makes the product below fit.
std::string check_grid_counts(std::uint64_t nx, std::uint64_t ny, std::uint64_t bytes_available,
                              std::uint64_t bytes_per_node) {
    if (nx < 2 || ny < 2)
        return "the grid has " + counts_text(nx, ny) + ", but a field needs at least 2 columns and 2 rows";
    // Dividing avoids the overflow a product could have: 2^32 by 2^32 nodes would wrap to 0 and
    // pass.
    if (nx > max_nodes / ny)
        return counts_text(nx, ny) + " make more nodes than the " + std::to_string(max_nodes) + " a field can hold";
    std::uint64_t const nodes = nx * ny;
    // A bytes_per_node of 0 turns the size check off. Otherwise a partial node does not count:
    // 1000 bytes at 16 per node have room for 62, so an 8 by 8 grid is refused.
    std::uint64_t const room = bytes_per_node == 0 ? nodes : bytes_available / bytes_per_node;
    if (nodes > room)
        return counts_text(nx, ny) + " make " + std::to_string(nodes) + " nodes, but the " +
               std::to_string(bytes_available) + " bytes of data hold at most " + std::to_string(room);
    return {};
}

// On failure origin and spacing keep their defaults, which look like a valid axis, so callers have
// to test error first.
AxisFrame uniform_axis(std::span<double const> coordinates, char const* axis_name) {
    AxisFrame frame;
    std::string const axis(axis_name);
    std::size_t const n = coordinates.size();
    if (n < 2) {
        frame.error =
            "the " + axis + " coordinates have " + std::to_string(n) + " values, but a field needs at least 2";
        return frame;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(coordinates[k])) {
            frame.error =
                axis + "[" + std::to_string(k) + "] = " + number_text(coordinates[k]) + " is not a finite number";
            return frame;
        }
        // Equal neighbours are refused as well as falling ones. The value before is known to be
        // finite, as it passed the check above one turn earlier.
        if (k > 0 && !(coordinates[k] > coordinates[k - 1])) {
            frame.error = "the " + axis + " coordinates do not increase: " + axis + "[" + std::to_string(k - 1) +
                          "] = " + number_text(coordinates[k - 1]) + ", " + axis + "[" + std::to_string(k) +
                          "] = " + number_text(coordinates[k]);
            return frame;
        }
    }
    double const first = coordinates[0];
    // Taken from both ends, so that rounding in a single step is not multiplied along the axis.
    // For 0, 1, 2.1, 3 the spacing is 1, and index 2 lies 0.1 off, beyond the 0.01 allowed.
    double const spacing = (coordinates[n - 1] - first) / static_cast<double>(n - 1);
    // Finite ends can still overflow here: -1e308 and 1e308 are an infinite distance apart in a
    // double.
    if (!(spacing > 0.0) || !std::isfinite(spacing)) {
        frame.error = "the " + axis + " coordinates span no usable extent";
        return frame;
    }
    double worst = 0.0;
    std::size_t worst_at = 0;
    // The end nodes are left out because the spacing was derived from them; an axis of 2 nodes is
    // therefore uniform without a turn of this loop.
    for (std::size_t k = 1; k + 1 < n; ++k) {
        double const deviation = std::fabs(coordinates[k] - (first + static_cast<double>(k) * spacing));
        if (deviation > worst) {
            worst = deviation;
            worst_at = k;
        }
    }
    if (worst > spacing_tolerance * spacing) {
        frame.error = "the " + axis + " coordinates are not uniformly spaced: " + axis + "[" +
                      std::to_string(worst_at) + "] = " + number_text(coordinates[worst_at]) + " lies " +
                      number_text(worst) + " from the uniform " +
                      number_text(first + static_cast<double>(worst_at) * spacing) + " (spacing " +
                      number_text(spacing) + "), the largest deviation; only uniform grids can be read";
        return frame;
    }
    frame.origin = first;
    frame.spacing = spacing;
    return frame;
}

// samples must hold nx * ny entries, and a mask that is not empty must have one entry for each
// sample, since both are indexed by the same k.
FieldReadResult assemble_field(std::vector<Vector2> samples, std::int32_t nx, std::int32_t ny, DataFrame frame,
                               std::vector<std::uint8_t> mask, std::string const& name, char const* format) {
    double const extent_x = static_cast<double>(nx - 1) * frame.spacing_x;
    double const extent_y = static_cast<double>(ny - 1) * frame.spacing_y;
    // The negated comparisons also catch a NaN spacing. The far corner is tested separately
    // because a finite origin and a finite extent can overflow when added.
    if (!(frame.spacing_x > 0.0) || !(frame.spacing_y > 0.0) || !std::isfinite(extent_x) || !std::isfinite(extent_y) ||
        !std::isfinite(frame.origin_x) || !std::isfinite(frame.origin_y) || !std::isfinite(frame.origin_x + extent_x) ||
        !std::isfinite(frame.origin_y + extent_y))
        return read_failure(name, "the grid's origin (" + number_text(frame.origin_x) + ", " +
                                      number_text(frame.origin_y) + ") and spacing (" + number_text(frame.spacing_x) +
                                      ", " + number_text(frame.spacing_y) +
                                      ") do not make a finite grid of positive size");
    std::size_t const count = samples.size();
    // Most fields are finite and unmasked: one branch-free pass tells.
    if (mask.empty() && all_finite(samples)) {
        FieldReadResult result;
        result.field = std::make_unique<RegularGridField>(std::move(samples), nx, ny, frame, std::move(mask));
        result.format = format;
        return result;
    }
    std::size_t masked = 0;
    for (std::size_t k = 0; k < count; ++k) {
        Vector2& s = samples[k];
        // NaN is looked at before infinity: a sample (NaN, inf) is masked, while (1, inf) is
        // refused even where the given mask covers it.
        bool const nan = std::isnan(s.x) || std::isnan(s.y);
        if (!nan && (std::isinf(s.x) || std::isinf(s.y)))
            return read_failure(name, node_text(k, nx) + " has the infinite sample (" + number_text(s.x) + ", " +
                                          number_text(s.y) + "); mark missing values with NaN");
        bool const given = !mask.empty() && mask[k] != 0;
        if (!nan && !given) continue;
        // The mask is created at the first NaN; the zeros are right for the nodes already passed,
        // as none of them was masked.
        if (mask.empty()) mask.assign(count, 0);
        mask[k] = 1;
        s = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
        ++masked;
    }
    if (masked == count) return read_failure(name, "every node is masked: there is no flow to place streamlines in");
    // A given mask that marks nothing is dropped, so the field gets an empty mask whenever no node
    // is masked.
    if (masked == 0) mask.clear();
    FieldReadResult result;
    result.field = std::make_unique<RegularGridField>(std::move(samples), nx, ny, frame, std::move(mask));
    result.format = format;
    return result;
}

}  // namespace corvane::formats
