#pragma once

#include <cmath>
#include <string>

#include "formats/read_field.h"
#include "fuzz_check.h"

// What every reader's answer must satisfy, whatever the bytes: a field with
// at least 2 nodes a side, as many samples, a usable frame, masked nodes
// stored as NaN and every other sample finite; or an error that starts with
// the file's name.
inline void check_field_result(corvane::formats::FieldReadResult const& result, std::string const& name) {
    if (!result) {
        CORVANE_FUZZ_CHECK(result.error.rfind(name + ": ", 0) == 0, "error without the file's name: %s",
                           result.error.c_str());
        return;
    }
    corvane::RegularGridField const& field = *result.field;
    std::size_t const nx = static_cast<std::size_t>(field.x_samples()), ny = static_cast<std::size_t>(field.y_samples());
    CORVANE_FUZZ_CHECK(nx >= 2 && ny >= 2, "%zu x %zu nodes", nx, ny);
    CORVANE_FUZZ_CHECK(field.samples().size() == nx * ny, "%zu samples for %zu x %zu", field.samples().size(), nx, ny);
    corvane::DataFrame const& frame = field.frame();
    CORVANE_FUZZ_CHECK(std::isfinite(frame.origin_x) && std::isfinite(frame.origin_y), "origin %g %g", frame.origin_x,
                       frame.origin_y);
    CORVANE_FUZZ_CHECK(frame.spacing_x > 0 && frame.spacing_y > 0 && std::isfinite(frame.spacing_x) &&
                           std::isfinite(frame.spacing_y),
                       "spacing %g %g", frame.spacing_x, frame.spacing_y);
    CORVANE_FUZZ_CHECK(field.node_mask().empty() || field.node_mask().size() == nx * ny, "mask of %zu bytes",
                       field.node_mask().size());
    bool any_open = false;
    for (std::size_t k = 0; k < nx * ny; ++k) {
        corvane::Vector2 const s = field.samples()[k];
        bool const masked = !field.node_mask().empty() && field.node_mask()[k] != 0;
        if (masked) CORVANE_FUZZ_CHECK(std::isnan(s.x) && std::isnan(s.y), "masked node %zu holds %g %g", k, s.x, s.y);
        else CORVANE_FUZZ_CHECK(std::isfinite(s.x) && std::isfinite(s.y), "node %zu holds %g %g", k, s.x, s.y);
        any_open = any_open || !masked;
    }
    CORVANE_FUZZ_CHECK(any_open, "every node masked");
}
