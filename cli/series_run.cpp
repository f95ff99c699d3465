#include "cli/series_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "cli/exit_status.h"
#include "export/placement_file.h"
#include "export/save_file.h"
#include "field/bounded_read.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"
#include "render/field_magnitude.h"
#include "run/field_input.h"
#include "run/figure_quantities.h"
#include "run/outputs.h"
#include "run/report_text.h"
#include "series/coherence.h"
#include "series/frame_pipeline.h"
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

// One frame on its way through the stages: what each leaves for the next
// and for the frame's commit, which puts its files in place and writes its
// messages in frame order.
struct FrameWork {
    run::FieldInput input;  // its field moved to `field` once the quantities are read
    std::shared_ptr<RegularGridField const> field;
    run::FigureQuantities quantities;
    std::shared_ptr<StreamlinePlacement const> placement;
    // The field `placement` was placed on: a frame that does not change
    // keeps the placement of an earlier frame.
    std::shared_ptr<RegularGridField const> placed_on;
    bool unchanged = false;  // the same field as the frame before, bit for bit
    std::vector<std::size_t> ids;
    std::size_t lines = 0;
    std::chrono::duration<double> placing{};
    std::string quality;             // --report's text
    std::vector<StagedFile> staged;  // the frame's files, put in place by its commit
    std::string movie_frame;         // the movies' PNG picture of the frame
    std::chrono::duration<double> drawing{};

    // Where the frame failed, which tells where its commit reports it: a
    // run of one frame after another reports a frame that cannot be read
    // before its quality report, and a movie's picture after its files.
    enum class Failure { none, reading, writing, movie };
    Failure failure = Failure::none;
    std::vector<std::string> messages;
    int status = 0;
    // What the frame's work was busy with, and what it threw (memory
    // exhausted): thrown again, with that message, at the frame's commit.
    std::string doing;
    std::exception_ptr exception;

    bool fail(Failure where, std::string message, int exit_status) {
        failure = where;
        messages.push_back(std::move(message));
        status = exit_status;
        return false;
    }
};

// Every frame of a series read, placed, drawn and written by the frame
// pipeline: reading in frame order, a coherent placement in frame order
// (frame k + 1 grows from frame k's lines), independent placements and
// the drawing of the outputs several at once, and each frame's files put
// in place and its messages written in frame order, as one frame after
// another would.
struct FrameRun {
    FrameRun(PlaceArguments const& arguments, series::FrameSource const& frames, run::FigureOptions const& figure,
             run::PlacementParameters const& parameters, std::vector<FrameOutput> const& outputs,
             std::vector<Movie>& movies, std::function<void(std::string const&)> const& report)
        : arguments(arguments),
          frames(frames),
          figure(figure),
          parameters(parameters),
          integrator(parameters.integration_step),
          outputs(outputs),
          movies(movies),
          report(report),
          works(frames.count()) {}

    PlaceArguments const& arguments;
    series::FrameSource const& frames;
    run::FigureOptions const& figure;
    run::PlacementParameters const& parameters;
    StreamlineIntegrator const integrator;
    std::vector<FrameOutput> const& outputs;
    std::vector<Movie>& movies;
    std::function<void(std::string const&)> const& report;

    std::vector<std::unique_ptr<FrameWork>> works;
    std::string time_name, time_units;
    int status = 0;

    // The ordered reading's own: the field read last, which the next frame's
    // is compared with as it is read, outside the placements' order.
    std::shared_ptr<RegularGridField const> last_read;
    // The ordered placement's own: the frame placed last.
    series::CoherentSeries coherence;
    std::shared_ptr<StreamlinePlacement const> previous_placement;
    std::shared_ptr<RegularGridField const> previous_placed_on;
    std::vector<std::size_t> previous_ids;

    bool run(CurrentOperation& operation) {
        using Stage = series::FrameStage;
        auto guarded = [this](bool (FrameRun::*stage)(std::size_t)) {
            return [this, stage](std::size_t k) {
                try {
                    return (this->*stage)(k);
                } catch (...) {
                    if (!works[k]) throw;  // the pipeline throws it again at the frame's turn
                    works[k]->exception = std::current_exception();
                    return false;
                }
            };
        };
        bool const coherent = arguments.series.coherent;
        series::FramePipeline pipeline;
        pipeline.stages.push_back(Stage{guarded(&FrameRun::read), true});
        if (coherent) {
            pipeline.stages.push_back(Stage{guarded(&FrameRun::place_coherently), true});
        } else {
            pipeline.stages.push_back(Stage{guarded(&FrameRun::place_alone), false});
            pipeline.stages.push_back(Stage{guarded(&FrameRun::number_lines), true});
        }
        pipeline.stages.push_back(Stage{guarded(&FrameRun::draw), false});
        pipeline.commit = [&](std::size_t k) { return commit(k, operation); };
        pipeline.frames = frames.count();
        unsigned const jobs = arguments.series.jobs.value_or(series::default_frame_threads());
        pipeline.threads = static_cast<unsigned>(std::min<std::size_t>(jobs, pipeline.frames));
        pipeline.window = 2 * static_cast<std::size_t>(jobs);
        series::run_frame_pipeline(pipeline);
        return status == 0;
    }

    std::string of_frame(std::size_t k) const {
        return "frame " + std::to_string(k) + " of '" + frames.path_of(k) + "'";
    }

    bool read(std::size_t k) {
        if (!works[k]) works[k] = std::make_unique<FrameWork>();
        FrameWork& work = *works[k];
        if (k > 0) {
            work.doing = "read " + of_frame(k);
            work.input = frames.read(k);
            if (!work.input)
                return work.fail(FrameWork::Failure::reading, in_cli_words(work.input.error),
                                 work.input.failure == run::FieldInput::Failure::option_not_read ? exit_usage
                                                                                                 : exit_file_failure);
        }
        // Each frame's own quantities, as a single field's are read.
        work.doing = "read the figures' quantities of " + of_frame(k);
        work.quantities = run::read_figure_quantities(frames.path_of(k), frames.options_of(k), work.input, figure,
                                                      !arguments.domain_coordinates);
        if (!work.quantities)
            return work.fail(FrameWork::Failure::reading, in_cli_words(work.quantities.error), exit_usage);
        work.field = std::move(work.input.field);
        if (arguments.series.coherent) {
            work.unchanged = last_read && series::same_field(*last_read, *work.field);
            last_read = work.field;
        }
        return true;
    }

    bool place_coherently(std::size_t k) {
        FrameWork& work = *works[k];
        work.doing = "place the streamlines of " + of_frame(k);
        auto const start = std::chrono::steady_clock::now();
        if (work.unchanged) {
            work.placement = previous_placement;
            work.placed_on = previous_placed_on;
            work.ids = previous_ids;
        } else {
            work.placement = std::make_shared<StreamlinePlacement const>(
                *work.field, integrator, coherence.next_parameters(parameters).settings());
            work.placed_on = work.field;
            std::span<std::size_t const> const recorded =
                coherence.record(work.placement->streamlines(), work.placement->seed_origins());
            work.ids.assign(recorded.begin(), recorded.end());
        }
        work.placing = std::chrono::steady_clock::now() - start;
        previous_placement = work.placement;
        previous_placed_on = work.placed_on;
        previous_ids = work.ids;
        return true;
    }

    bool place_alone(std::size_t k) {
        FrameWork& work = *works[k];
        work.doing = "place the streamlines of " + of_frame(k);
        auto const start = std::chrono::steady_clock::now();
        // A fresh series' first frame: the parameters a frame placed on its own has.
        work.placement = std::make_shared<StreamlinePlacement const>(
            *work.field, integrator, series::CoherentSeries().next_parameters(parameters).settings());
        work.placing = std::chrono::steady_clock::now() - start;
        work.placed_on = work.field;
        return true;
    }

    // The identities of frames placed on their own follow each other in
    // frame order.
    bool number_lines(std::size_t k) {
        FrameWork& work = *works[k];
        std::span<std::size_t const> const numbered = coherence.new_identities(work.placement->streamlines().size());
        work.ids.assign(numbered.begin(), numbered.end());
        return true;
    }

    bool draw(std::size_t k) {
        FrameWork& work = *works[k];
        RegularGridField const& field = *work.field;
        if (arguments.report) work.quality = run::quality_report_text(*work.placement, field);
        PlacementGeometry geometry = geometry_of(*work.placement);
        geometry.line_ids = work.ids;
        work.lines = geometry.streamlines.size();
        run::OutputGeometries const coordinates(geometry, field, arguments.domain_coordinates);
        run::OutputContext const context{coordinates, field, parameters.separating_distance, work.quantities.options,
                                         work.quantities.values()};
        // Staged all, or none: a failing frame changes none of its files.
        for (FrameOutput const& output : outputs) {
            std::string const name = output.pattern.name_of(k);
            work.doing = "write '" + name + "'";
            StagedFile file;
            if (SaveResult const result = run::stage_output(name, output.output.format, context, file); !result)
                work.fail(FrameWork::Failure::writing, result.error, exit_file_failure);
            work.staged.push_back(std::move(file));
        }
        if (work.failure != FrameWork::Failure::none) {
            work.staged.clear();
            return false;
        }
        if (!movies.empty()) {
            work.doing = "draw frame " + std::to_string(k) + " of the movie '" + movies.front().output.path + "'";
            auto const drawn = std::chrono::steady_clock::now();
            render::FigureResult const built = run::figure_of(run::OutputFormat::png, context);
            if (!built) return work.fail(FrameWork::Failure::movie, in_cli_words(built.error), exit_file_failure);
            work.movie_frame = render::figure_bytes(render::FigureFormat::png, *built.figure);
            work.drawing = std::chrono::steady_clock::now() - drawn;
        }
        // The commit needs none of them; the next frame's placement may keep
        // the field and the placement a while.
        work.placement.reset();
        work.placed_on.reset();
        work.field.reset();
        return true;
    }

    bool stop(std::size_t k, int exit_status) {
        status = exit_status;
        works[k].reset();  // its staged temporaries removed
        return false;
    }

    bool commit(std::size_t k, CurrentOperation& operation) {
        FrameWork& work = *works[k];
        if (work.exception) {
            operation.set(work.doing);
            std::exception_ptr const exception = work.exception;
            works[k].reset();
            std::rethrow_exception(exception);
        }
        using Failure = FrameWork::Failure;
        auto report_all = [&] {
            for (std::string const& message : work.messages) report(message);
        };
        if (work.failure == Failure::reading) {
            report_all();
            return stop(k, work.status);
        }
        if (arguments.report) std::cerr << "frame " << k << ":\n" << work.quality;
        if (work.failure == Failure::writing) {
            report_all();
            return stop(k, work.status);
        }
        bool written = true;
        for (StagedFile& file : work.staged) {
            operation.set("write the files of frame " + std::to_string(k));
            if (SaveResult const result = file.commit(); !result) {
                report(result.error);
                written = false;
            }
        }
        if (!written) return stop(k, exit_file_failure);
        if (work.failure == Failure::movie) {
            report_all();
            return stop(k, work.status);
        }
        for (Movie& movie : movies) {
            operation.set("add frame " + std::to_string(k) + " to the movie '" + movie.output.path + "'");
            movie.drawing += work.drawing;
            auto const encoded = std::chrono::steady_clock::now();
            std::string const error = movie.writer->add_frame(work.movie_frame);
            movie.encoding += std::chrono::steady_clock::now() - encoded;
            if (!error.empty()) {
                report(error);
                return stop(k, exit_file_failure);
            }
        }
        if (!arguments.quiet) {
            std::ostream& messages = std::cerr;
            messages << "frame " << k;
            if (work.input.series_coordinate)
                messages << " (" << time_name << ' ' << *work.input.series_coordinate << time_units << ')';
            messages << ": placed " << work.lines << " streamlines in " << work.placing.count() << " s\n";
        }
        works[k].reset();
        return true;
    }
};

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

    FrameRun run(arguments, frames, figure, checked.parameters, frame_outputs, movies, report);
    run.works[0] = std::make_unique<FrameWork>();
    run.works[0]->input = std::move(opened.first);
    // A NetCDF series names each frame's time in the log.
    run.time_name = run.works[0]->input.description.time.name;
    std::string const& units = run.works[0]->input.description.time.units;
    run.time_units = units.empty() ? "" : " " + units;
    if (!run.run(operation)) return run.status;
    std::ostream& messages = std::cerr;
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
