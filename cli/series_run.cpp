#include "cli/series_run.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/exit_status.h"
#include "export/placement_file.h"
#include "field/bounded_read.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "render/field_magnitude.h"
#include "run/field_input.h"
#include "run/figure_quantities.h"
#include "run/outputs.h"
#include "run/report_text.h"
#include "series/coherence.h"
#include "series/frame_source.h"
#include "series/movie_writer.h"
#include "series/output_pattern.h"

namespace corvane::cli {

namespace {

constexpr double default_fps = 10.0;

// One per-frame output: its request with the pattern the frame names come from.
struct FrameOutput {
    NamedOutput output;
    series::OutputPattern pattern;
};

struct Movie {
    NamedOutput output;
    series::MovieKind kind = series::MovieKind::mp4;
    std::unique_ptr<series::MovieWriter> writer;
    // Reported apart from the placements: drawing the frames, and waiting
    // for ffmpeg to take and encode them.
    std::chrono::duration<double> drawing{}, encoding{};
};

// The frames' source, or why there is none; `usage` tells a bad command
// line from an unreadable file.
struct Source {
    std::unique_ptr<series::FrameSource> frames;
    std::string error;
    bool usage = false;
};

Source source_of(PlaceArguments const& arguments) {
    Source source;
    PlaceArguments::Series const& series = arguments.series;
    if (!series.patterns.empty()) {
        std::vector<std::string> paths;
        for (std::string const& pattern : series.patterns) {
            series::PatternMatches matches = series::files_matching(pattern);
            if (!matches.error.empty()) {
                source.error = "--frames-from: " + matches.error;
                return source;
            }
            paths.insert(paths.end(), matches.paths.begin(), matches.paths.end());
        }
        source.frames = std::make_unique<series::FrameSource>(
            series::FrameSource::from_files(paths, arguments.read_options, arguments.preparation));
        return source;
    }
    std::string const format = formats::format_for(arguments.field_path, arguments.read_options);
    // A stacked array has one axis of frames, its first.
    bool const stacked = format == "npy" || format == "npz";
    if (stacked && series.dimension != "0") {
        source.error = "--frames " + series.dimension + ": the frames of a " + format +
                       " file lie along its leading axis, --frames 0";
        source.usage = true;
        return source;
    }
    source.frames = std::make_unique<series::FrameSource>(series::FrameSource::along_axis(
        arguments.field_path, arguments.read_options, stacked ? "" : series.dimension, arguments.preparation));
    return source;
}

// The smallest and largest magnitude over every frame, so that one colour
// means one speed in all of them.
bool series_magnitude_range(series::FrameSource const& frames, RegularGridField const& first, double& low, double& high,
                            std::function<void(std::string const&)> const& report) {
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (std::size_t k = 0; k < frames.count(); ++k) {
        run::FieldInput read;
        if (k > 0) read = frames.read(k);
        if (k > 0 && !read) {
            report(in_cli_words(read.error));
            return false;
        }
        render::FieldMagnitude const magnitude(k == 0 ? first : *read.field);
        if (magnitude.minimum() < low) low = magnitude.minimum();
        if (magnitude.maximum() > high) high = magnitude.maximum();
    }
    return true;
}

}  // namespace

int place_series(PlaceArguments const& arguments, CurrentOperation& operation,
                 std::function<void(std::string const&)> const& report) {
    if (arguments.max_input_bytes != 0) set_input_size_limit(arguments.max_input_bytes);

    std::vector<FrameOutput> frame_outputs;
    for (NamedOutput const& output : arguments.outputs) {
        if (output.path == "-") {
            report(output.option + " -: a series writes a file per frame, named by a pattern such as f%04d.png");
            return exit_usage;
        }
        series::OutputPattern pattern = series::parse_output_pattern(output.path);
        if (!pattern) {
            report(output.option + " " + pattern.error + ": each frame of a series needs a name of its own");
            return exit_usage;
        }
        frame_outputs.push_back({output, std::move(pattern)});
    }
    std::vector<Movie> movies;
    for (NamedOutput const& output : arguments.series.movies) {
        Movie movie{output, {}, std::make_unique<series::MovieWriter>()};
        series::movie_kind_of(output.path, movie.kind);
        movies.push_back(std::move(movie));
    }

    Source source = source_of(arguments);
    if (!source.frames) {
        report(in_cli_words(source.error));
        return source.usage ? exit_usage : exit_file_failure;
    }
    series::FrameSource& frames = *source.frames;
    operation.set("read '" + frames.path_of(0) + "'");
    series::FrameSource::Opened opened = frames.open();
    if (!opened) {
        report(in_cli_words(opened.error));
        return exit_file_failure;
    }
    if (std::string const error =
            run::option_not_read_error(frames.path_of(0), arguments.read_options, opened.first.format);
        !error.empty()) {
        report(in_cli_words(error));
        return exit_usage;
    }
    run::CheckedParameters const checked = run::checked_parameters(arguments.parameters, opened.first.field.get());
    if (!checked) {
        report(in_cli_words(checked.error));
        return exit_usage;
    }
    for (FrameOutput const& output : frame_outputs)
        if (SaveResult const check = check_output_path(output.pattern.name_of(0)); !check) {
            report(check.error);
            return exit_file_failure;
        }
    for (Movie const& movie : movies)
        if (SaveResult const check = check_output_path(movie.output.path); !check) {
            report(check.error);
            return exit_file_failure;
        }
    if (frame_outputs.empty() && movies.empty()) report("nothing written: name an output with -o FILE (see --help)");

    run::FigureOptions figure = arguments.figure;
    render::FigureStyle const& style = figure.style();
    bool const magnitude = style.colour_by_magnitude || style.magnitude_background;
    if (magnitude && !figure.was_given(run::FigureOption::range) && !arguments.series.range_per_frame) {
        operation.set("read the frames of '" + frames.path_of(0) + "'");
        double low = 0, high = 0;
        if (!series_magnitude_range(frames, *opened.first.field, low, high, report)) return exit_file_failure;
        // A series of one constant speed keeps the one-colour rule of a single field.
        if (low < high && !render::within_rounding(low, high)) figure.set_range({low, {}}, {high, {}});
    }

    for (Movie& movie : movies)
        if (std::string const error =
                movie.writer->start(movie.output.path, movie.kind, arguments.series.fps.value_or(default_fps));
            !error.empty()) {
            report(error);
            return exit_file_failure;
        }

    run::PlacementParameters const& parameters = checked.parameters;
    StreamlineIntegrator const integrator(parameters.integration_step);
    series::CoherentSeries coherence;
    std::ostream& messages = std::cerr;
    // A NetCDF series names each frame's time in the log.
    std::string const series_time_name = opened.first.description.time.name;
    std::string const series_time_units =
        opened.first.description.time.units.empty() ? "" : " " + opened.first.description.time.units;
    run::FieldInput input = std::move(opened.first);
    std::unique_ptr<RegularGridField> previous;
    std::unique_ptr<StreamlinePlacement> placement;
    std::vector<std::size_t> ids;
    for (std::size_t k = 0; k < frames.count(); ++k) {
        if (k > 0) {
            operation.set("read frame " + std::to_string(k) + " of '" + frames.path_of(k) + "'");
            run::FieldInput read = frames.read(k);
            if (!read) {
                report(in_cli_words(read.error));
                return read.failure == run::FieldInput::Failure::option_not_read ? exit_usage : exit_file_failure;
            }
            previous = std::move(input.field);
            input = std::move(read);
        }
        RegularGridField const& field = *input.field;
        // Each frame's own quantities, as a single field's are read.
        operation.set("read the figures' quantities of frame " + std::to_string(k) + " of '" + frames.path_of(k) + "'");
        run::FigureQuantities const quantities = run::read_figure_quantities(
            frames.path_of(k), frames.options_of(k), input, figure, !arguments.domain_coordinates);
        if (!quantities) {
            report(in_cli_words(quantities.error));
            return exit_usage;
        }
        operation.set("place the streamlines of frame " + std::to_string(k) + " of '" + frames.path_of(k) + "'");
        if (!arguments.series.coherent) coherence.restart();
        auto const start = std::chrono::steady_clock::now();
        bool const unchanged = arguments.series.coherent && previous && series::same_field(*previous, field);
        if (!unchanged) {
            placement = std::make_unique<StreamlinePlacement>(field, integrator,
                                                              coherence.next_parameters(parameters).settings());
            std::span<std::size_t const> const recorded =
                coherence.record(placement->streamlines(), placement->seed_origins());
            ids.assign(recorded.begin(), recorded.end());
        }
        std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
        if (arguments.report) std::cerr << "frame " << k << ":\n" << run::quality_report_text(*placement, field);

        PlacementGeometry geometry = geometry_of(*placement);
        geometry.line_ids = ids;
        run::OutputGeometries const coordinates(geometry, field, arguments.domain_coordinates);
        run::OutputContext const context{coordinates, field, parameters.separating_distance, quantities.options,
                                         quantities.values()};
        std::vector<run::OutputRequest> requests;
        for (FrameOutput const& output : frame_outputs)
            requests.push_back({output.output.format, output.pattern.name_of(k)});
        std::ostringstream unused;
        if (!run::write_outputs(requests, context, unused,
                                {.failure = report, .doing = [&](std::string const& doing) { operation.set(doing); }}))
            return exit_file_failure;
        for (Movie& movie : movies) {
            operation.set("draw frame " + std::to_string(k) + " of the movie '" + movie.output.path + "'");
            auto const drawn = std::chrono::steady_clock::now();
            render::FigureResult const built = run::figure_of(run::OutputFormat::png, context);
            if (!built) {
                report(in_cli_words(built.error));
                return exit_file_failure;
            }
            std::string const png = render::figure_bytes(render::FigureFormat::png, *built.figure);
            auto const encoded = std::chrono::steady_clock::now();
            movie.drawing += encoded - drawn;
            std::string const error = movie.writer->add_frame(png);
            movie.encoding += std::chrono::steady_clock::now() - encoded;
            if (!error.empty()) {
                report(error);
                return exit_file_failure;
            }
        }
        if (!arguments.quiet) {
            messages << "frame " << k;
            if (input.series_coordinate)
                messages << " (" << series_time_name << ' ' << *input.series_coordinate << series_time_units << ')';
            messages << ": placed " << geometry.streamlines.size() << " streamlines in " << elapsed.count() << " s\n";
        }
    }
    for (Movie& movie : movies) {
        operation.set("finish the movie '" + movie.output.path + "'");
        auto const finishing = std::chrono::steady_clock::now();
        if (std::string const error = movie.writer->finish(); !error.empty()) {
            report(error);
            return exit_file_failure;
        }
        movie.encoding += std::chrono::steady_clock::now() - finishing;
        if (!arguments.quiet)
            messages << "movie '" << movie.output.path << "': " << frames.count() << " frames drawn in "
                     << movie.drawing.count() << " s, encoded in " << movie.encoding.count() << " s\n";
    }
    messages.flush();
    return 0;
}

}  // namespace corvane::cli
