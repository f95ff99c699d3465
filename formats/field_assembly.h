#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"

// What every reader shares once it has found the numbers: the checks of the
// grid's counts before anything is allocated, the check that coordinates are
// uniformly spaced, and the making of the field with its frame and mask.
// The messages here carry no file name; the readers put it in front.

namespace corvane::formats {

// "" when nx by ny nodes make a field the file can hold: at least 2 nodes
// on each axis, at most INT32_MAX nodes in all, and no more than
// bytes_available / bytes_per_node. Otherwise the problem.
std::string check_grid_counts(std::uint64_t nx, std::uint64_t ny, std::uint64_t bytes_available,
                              std::uint64_t bytes_per_node);

// The origin and spacing of one axis given by its node coordinates, which
// must be finite, increasing, and uniformly spaced to within a hundredth of
// the spacing; otherwise `error` names the largest deviation and its index.
struct AxisFrame {
    double origin = 0.0;
    double spacing = 1.0;
    std::string error;
};
AxisFrame uniform_axis(std::span<double const> coordinates, char const* axis_name);

// Makes the field from samples in its own order (samples[j * nx + i], row 0
// the lowest y). A node is masked when mask[k] != 0 (an empty mask masks
// nothing) or when either component is NaN; a masked node's components are
// both stored as NaN. An infinite component is refused, as is a field with
// every node masked. `name` prefixes the messages; `format` is stored in
// the result.
FieldReadResult assemble_field(std::vector<Vector2> samples, std::int32_t nx, std::int32_t ny, DataFrame frame,
                               std::vector<std::uint8_t> mask, std::string const& name, char const* format);

// A zeroed buffer of `count` samples. The kernel is asked for huge pages
// before it is touched: with ordinary pages a 2048 x 2048 field spent most of
// its reading time in page faults.
std::vector<Vector2> sample_buffer(std::size_t count);

// The same advice for any large buffer the caller has reserved but not yet
// touched.
void advise_huge_pages(void const* data, std::size_t bytes);

// A failed result whose message is "name: problem".
FieldReadResult read_failure(std::string const& name, std::string const& problem);

// A number as messages show it: the shortest text that reads back the same.
std::string number_text(double value);

}  // namespace corvane::formats
