#pragma once

// The bundled example fields, each read once per benchmark run and kept, so
// that a benchmark times the work on a field and not its reading.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "field/regular_grid_field.h"
#include "support/examples.h"

namespace corvane::bench {

inline RegularGridField const& example(std::string const& name) {
    static std::map<std::string, std::unique_ptr<RegularGridField>> cache;
    auto& slot = cache[name];
    if (!slot) {
        VecReadResult read = read_vec_file(testing::example_path(name));
        if (!read) throw std::runtime_error(read.error);
        slot = std::move(read.field);
    }
    return *slot;
}

}  // namespace corvane::bench
