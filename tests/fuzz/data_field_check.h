#pragma once

// The properties every reader of data fields must keep on any input: a
// refusal names the file; a field is whole (counts, samples, mask, frame),
// its masked nodes are NaN and there is no direction in their cells, every
// other direction is a unit vector, filling its gaps keeps NaN exactly at
// the nodes left masked, and a placement over it ends with no point in a
// masked node's cell.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "formats/read_field.h"
#include "fuzz_check.h"
#include "placement/streamline_placement.h"

namespace corvane::fuzzing {

inline void check_direction(RegularGridField const& field, Point2 p) {
    p.x = std::fmin(std::fmax(p.x, 0.0), field.width());
    p.y = std::fmin(std::fmax(p.y, 0.0), field.height());
    Vector2 const v = field.direction_at(p);
    if (field.is_in_masked_cell(p)) {
        CORVANE_FUZZ_CHECK(std::isnan(v.x) && std::isnan(v.y), "a masked cell has the direction (%g, %g)", v.x, v.y);
        return;
    }
    if (std::isnan(v.x) && std::isnan(v.y)) return;  // a zero blend has no direction
    double const length = std::sqrt(v.x * v.x + v.y * v.y);
    CORVANE_FUZZ_CHECK(std::fabs(length - 1.0) < 1e-12, "direction at (%.17g, %.17g) is (%.17g, %.17g)", p.x, p.y, v.x,
                       v.y);
}

// Filling the gaps of any mask leaves NaN exactly at the nodes still masked
// and finite samples elsewhere, and drops a mask that no node is left in.
inline void check_gap_filling(RegularGridField const& read) {
    if (!read.has_mask()) return;
    RegularGridField field = read;
    std::size_t const filled = field.fill_gaps(3);
    std::size_t masked = 0;
    for (std::int32_t j = 0; j < field.y_samples(); ++j)
        for (std::int32_t i = 0; i < field.x_samples(); ++i) {
            Vector2 const s = field.sample(i, j);
            bool const is_masked = field.is_masked_node(i, j);
            masked += is_masked;
            CORVANE_FUZZ_CHECK(is_masked ? std::isnan(s.x) && std::isnan(s.y)
                                         : std::isfinite(s.x) && std::isfinite(s.y),
                               "after filling, node (%d, %d) holds (%g, %g)", i, j, s.x, s.y);
        }
    std::size_t before = 0;
    for (std::uint8_t const m : read.node_mask()) before += m != 0;
    CORVANE_FUZZ_CHECK(masked + filled == before, "%zu filled and %zu left of %zu masked", filled, masked, before);
    CORVANE_FUZZ_CHECK(masked != 0 || !field.has_mask(), "an empty mask kept");
}

inline void check_read(formats::FieldReadResult const& read, std::string const& name) {
    if (!read) {
        // "NAME: what is wrong", or the NetCDF-4 reader's "cannot read 'NAME': why".
        std::string const quoted = "cannot read '" + name + "': ";
        CORVANE_FUZZ_CHECK((read.error.rfind(name + ": ", 0) == 0 && read.error.size() > name.size() + 2) ||
                               (read.error.rfind(quoted, 0) == 0 && read.error.size() > quoted.size()),
                           "the refusal does not name the file: %s", read.error.c_str());
        return;
    }
    RegularGridField const& field = *read.field;
    std::int32_t const nx = field.x_samples();
    std::int32_t const ny = field.y_samples();
    std::size_t const nodes = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    CORVANE_FUZZ_CHECK(nx >= 2 && ny >= 2, "counts %d x %d", nx, ny);
    CORVANE_FUZZ_CHECK(field.samples().size() == nodes, "%zu samples for %d x %d", field.samples().size(), nx, ny);
    CORVANE_FUZZ_CHECK(field.node_mask().empty() || field.node_mask().size() == nodes, "a mask of %zu for %zu nodes",
                       field.node_mask().size(), nodes);
    CORVANE_FUZZ_CHECK(field.has_frame(), "a data field without a frame");
    DataFrame const& frame = field.frame();
    CORVANE_FUZZ_CHECK(frame.spacing_x > 0 && frame.spacing_y > 0 && std::isfinite(frame.spacing_x) &&
                           std::isfinite(frame.spacing_y) && std::isfinite(frame.origin_x) &&
                           std::isfinite(frame.origin_y),
                       "frame (%g, %g) + (%g, %g)", frame.origin_x, frame.origin_y, frame.spacing_x, frame.spacing_y);
    std::size_t masked = 0;
    for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t i = 0; i < nx; ++i) {
            Vector2 const s = field.sample(i, j);
            if (field.is_masked_node(i, j)) {
                CORVANE_FUZZ_CHECK(std::isnan(s.x) && std::isnan(s.y), "masked node (%d, %d) holds (%g, %g)", i, j, s.x,
                                   s.y);
                ++masked;
            } else {
                CORVANE_FUZZ_CHECK(std::isfinite(s.x) && std::isfinite(s.y), "node (%d, %d) holds (%g, %g)", i, j, s.x,
                                   s.y);
            }
        }
    CORVANE_FUZZ_CHECK(masked < nodes, "every node masked");
    double const longer = std::fmax(field.width(), field.height());
    double const shorter = std::fmin(field.width(), field.height());
    CORVANE_FUZZ_CHECK(longer == 512.0, "longer side %.17g", longer);
    CORVANE_FUZZ_CHECK(shorter >= 0.0 && shorter <= 512.0, "shorter side %.17g", shorter);
    if (!(shorter > 0.0)) return;  // extents too unequal for a double: nothing to place over

    double const dx = field.width() / (nx - 1);
    double const dy = field.height() / (ny - 1);
    for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t i = 0; i < nx; ++i) {
            check_direction(field, {i * dx, j * dy});
            check_direction(field, {(i + 0.5) * dx, (j + 0.5) * dy});
        }

    // A coarse placement, quick enough for every input: it ends, and keeps
    // out of the masked cells.
    if (nodes > 4096) return;
    check_gap_filling(field);
    StreamlineIntegrator const integrator(2.0);
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = 40.0, .saturation_ratio = 1.6, .sampling_step = 1});
    for (Streamline const& streamline : placement.streamlines())
        for (Point2 const p : streamline) {
            CORVANE_FUZZ_CHECK(field.is_in_domain(p), "point (%.17g, %.17g) outside the domain", p.x, p.y);
            CORVANE_FUZZ_CHECK(!field.is_in_masked_cell(p), "point (%.17g, %.17g) in a masked cell", p.x, p.y);
        }
}

}  // namespace corvane::fuzzing
