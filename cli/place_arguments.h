#pragma once

#include <cstdint>
#include <optional>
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

    // A time series: every frame of the field placed in one run, its outputs
    // named by patterns (-o f%04d.png) or made into movies.
    struct Series {
        std::string dimension;              // --frames: a NetCDF dimension, or 0 for a stacked .npy/.npz
        std::vector<std::string> patterns;  // --frames-from, in the order given
        std::vector<NamedOutput> movies;    // -o movie.mp4, -o movie.gif
        bool range_per_frame = false;       // --range per-frame
        bool coherent = true;               // --coherence lines (none: every frame on its own)
        bool coherence_given = false;
        std::optional<double> fps;  // --fps; 10 when not given
        // --jobs: the threads the frames are worked on with; one per processor
        // when not given, 1 one frame after another.
        std::optional<unsigned> jobs;
        bool given() const { return !dimension.empty() || !patterns.empty(); }
    } series;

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
