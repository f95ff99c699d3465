#pragma once

#include <string>
#include <vector>

#include "formats/read_field.h"
#include "run/field_input.h"
#include "run/figure_options.h"
#include "run/outputs.h"

// What the figures take from the input file beyond the field: the scalars
// that --color-by NAME and --line-width-by NAME name, and the labels the
// file gives its coordinates and quantities.

namespace corvane::run {

struct FigureQuantities {
    std::vector<double> colour_values, width_values;  // on the field's nodes; empty: the magnitude or none
    FigureOptions options;                            // the options with the file's labels where none were given
    std::string error;  // names the file, the quantity and the option; options by their marks

    explicit operator bool() const { return error.empty(); }
    // The values for the outputs; this must outlive them.
    FigureValues values() const {
        return {colour_values.empty() ? nullptr : &colour_values, width_values.empty() ? nullptr : &width_values};
    }
};

// Reads the quantities `options` name from `path` (read with `read_options`
// into `input`), and gives the colour bar its quantity's long_name and units
// where the file has them (the magnitude's label is u's units) and, for
// outputs in the data's coordinates, the axes the coordinates' names and
// units: "longitude (degrees_east)". Axes in domain units take no label of
// the file's.
FigureQuantities read_figure_quantities(std::string const& path, formats::ReadOptions const& read_options,
                                        FieldInput const& input, FigureOptions const& options, bool data_coordinates);

}  // namespace corvane::run
