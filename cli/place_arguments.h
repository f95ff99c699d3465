#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_field.h"
#include "run/field_input.h"
#include "run/figure_options.h"
#include "run/outputs.h"
#include "run/placement_parameters.h"

namespace corvane::cli {

// One file to write, with the option that named it, for messages.
struct NamedOutput : run::OutputRequest {
    std::string option;  // as typed
};

struct PlaceArguments {
    std::string field_path;
    std::vector<NamedOutput> outputs;  // in command-line order
    // The placement's parameters as given; the separating distance is in a
    // data field's own units, so its range is checked once the field is read.
    run::ParameterRequest parameters;
    bool quiet = false;
    std::uint64_t max_input_bytes = 0;  // 0: CORVANE_MAX_INPUT_BYTES or the default
    bool report = false;                // print the quality figures of the placement
    // How to read the field: --format, --u, --v, --array, --index.
    formats::ReadOptions read_options;
    run::FieldPreparation preparation;  // --fill-gaps
    // --coordinates domain: a data field's outputs in the engine's 512-unit
    // domain instead of its data coordinates.
    bool domain_coordinates = false;
    // --geographic: a field on longitude and latitude in degrees, placed with
    // the spacing even on the ground (geographic/sinusoidal_view.h).
    bool geographic = false;
    run::FigureOptions figure;  // the style of PNG, PDF and SVG outputs

    bool writes_to_standard_output() const {
        for (NamedOutput const& output : outputs)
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

// A message of the library in the command line's words: every option it
// names by identity (a reading option, a parameter, a figure option) named
// as it is typed here, --u, --separating-distance, --color.
std::string in_cli_words(std::string_view message);

}  // namespace corvane::cli
