#pragma once

// The rows of a column text file and the grid they make, for the reader's
// own sources.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/read_interruption.h"
#include "formats/readers.h"
#include "geometry/point.h"

namespace corvane::formats::detail {

struct Row {
    double x, y;
    Vector2 sample;
};

// The field of the rows, each read from the line of the same index in
// `lines`; or the problem, named by coordinates and lines. The rows are freed
// before the field is assembled. `interruption` is asked between the passes
// over the rows, each short beside the reading of them.
FieldReadResult make_grid(std::vector<Row> rows, std::vector<std::uint32_t> const& lines, std::string const& name,
                          ReadInterruption const& interruption);

}  // namespace corvane::formats::detail
