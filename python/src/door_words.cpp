/*
 * Turns a library message into the package's wording by passing it through three translators in
 * turn, each given its own table of Python names. The output of one is the input of the next:
 * reading options first, then placement parameters, then figure options.
 */
#include "python/src/door_words.h"

#include "formats/read_field.h"
#include "run/figure_options.h"
#include "run/placement_parameters.h"

namespace corvane::python {

namespace {

// In the order of the library's enums.
constexpr formats::ReadOptionNames read_option_names = {"format=", "u=", "v=", "array=", "index=", "frames="};
// A name's position in this table decides which parameter it stands for, so reordering entries
// compiles but mislabels messages.
constexpr run::ParameterNames parameter_names = {"separating_distance", "separating_percent",   "saturation_ratio",
                                                 "sampling_step",       "integration_step",     "mode",
                                                 "start_points",        "integration_direction"};
// Positional like the tables above; a new entry belongs at the place its option has in the
// library's enum.
constexpr run::FigureOptionNames figure_names = {
    "width",          "background",    "line_width",      "color", "taper",  "color_by", "colormap", "range",
    "colorbar",       "arrows",        "arrow_spacing",   "axes",  "xlabel", "ylabel",   "title",    "mask_color",
    "colorbar_label", "line_width_by", "line_width_range"};

}  // namespace

std::string in_python_words(std::string_view message) {
    return run::figure_error_text(
        run::parameter_error_text(formats::read_error_text(message, read_option_names), parameter_names), figure_names);
}

}  // namespace corvane::python
