#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/figure_outputs.h"
#include "export/placement_file.h"
#include "formats/read_field.h"
#include "placement/streamline_placement.h"

namespace corvane::cli {

// One file to write; `path` "-" stands for standard output.
struct OutputRequest {
    OutputFormat format;
    std::string path;
    std::string option;  // as typed, for messages
};

// Defaults are those of the desktop program's document.
struct PlaceArguments {
    std::string field_path;
    std::vector<OutputRequest> outputs;  // in command-line order
    double separating_distance = 12.0;   // 2.34375 % of 512
    double saturation_ratio = 1.6;       // the mode's default unless given
    int sampling_step = 1;
    double integration_step = 1.0;
    bool quiet = false;
    std::uint64_t max_input_bytes = 0;  // 0: CORVANE_MAX_INPUT_BYTES or the default
    PlacementMode mode = PlacementMode::classic;
    bool report = false;  // print the quality figures of the placement
    // How to read the field: --format, --u, --v, --array, --index.
    formats::ReadOptions read_options;
    // --coordinates domain: a data field's outputs in the engine's 512-unit
    // domain instead of its data coordinates.
    bool domain_coordinates = false;
    // --separating-distance as given. For a data field it is in the field's
    // own units, so its range is checked once the field's size is known.
    bool separating_distance_given = false;
    double separating_distance_value = 0.0;
    std::string separating_distance_text;
    FigureOptions figure;  // the style of PNG, PDF and SVG outputs

    bool writes_to_standard_output() const {
        for (OutputRequest const& output : outputs)
            if (output.path == "-") return true;
        return false;
    }
};

enum class Command { place, help, version };

// The parsed command line, or `error`: a usage problem, stated in one line
// that names the option, the allowed values and what was given.
struct ParsedCommandLine {
    Command command = Command::place;
    PlaceArguments arguments;
    std::string error;
};

// `args` excludes the program name.
ParsedCommandLine parse_command_line(std::span<char const* const> args);

std::string usage_text();

// For a field without a frame (a .vec): --separating-distance outside the
// classic range, as the usage error's text; empty when it is in range or
// not given.
std::string classic_distance_error(PlaceArguments const& arguments);

// A reading option (--u, --v, --array, --index) that fields of `format` do
// not take, as the usage error's text naming the option and the format;
// empty when every one given applies. Checked by the name in
// parse_command_line, and after reading for a .vec found by its content.
std::string option_not_read_error(PlaceArguments const& arguments, std::string const& format);

}  // namespace corvane::cli
