#pragma once

// A whole placement timed as a door runs it (the constructor places every
// line), its result then handed to `use` outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace corvane::bench {

template <class Use>
double timed_placement(RegularGridField const& field, StreamlineIntegrator const& integrator,
                       PlacementSettings const& settings, Use&& use) {
    auto const start = std::chrono::steady_clock::now();
    StreamlinePlacement const placement(field, integrator, settings);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    use(placement);
    return seconds;
}

inline double placement_seconds(RegularGridField const& field, StreamlineIntegrator const& integrator,
                                PlacementSettings const& settings) {
    return timed_placement(field, integrator, settings, [](StreamlinePlacement const& placement) {
        benchmark::DoNotOptimize(placement.streamlines().size());
    });
}

}  // namespace corvane::bench
