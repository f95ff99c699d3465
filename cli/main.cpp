// corvane-place: the placement of the desktop program, from the command line.

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/memory_exhaustion.h"
#include "cli/output_identity.h"
#include "cli/place_arguments.h"
#include "cli/progress_line.h"
#include "cli/series_run.h"
#include "cli/termination_cleanup.h"
#include "export/placement_file.h"
#include "field/bounded_read.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "geographic/sinusoidal_view.h"
#include "placement/streamline_placement.h"
#include "run/field_input.h"
#include "run/figure_quantities.h"
#include "run/outputs.h"
#include "run/placement_parameters.h"
#include "run/report_text.h"

namespace {

using namespace corvane;
using cli::exit_file_failure;
using cli::exit_usage;

void report(std::string const& message) { std::cerr << "corvane-place: " << message << '\n'; }

// Every output is checked before the placement runs, so that a bad name
// costs nothing and a failing run leaves no file behind.
bool outputs_can_be_written(cli::PlaceArguments const& arguments,
                            std::function<void(std::string const&)> const& report) {
    bool ok = true;
    for (cli::NamedOutput const& output : arguments.outputs) {
        if (output.path == "-") continue;
        if (SaveResult const check = check_output_path(output.path); !check) {
            report(check.error);
            ok = false;
        }
    }
    return ok;
}

int place(cli::PlaceArguments const& arguments, cli::CurrentOperation& operation) {
    if (arguments.max_input_bytes != 0) set_input_size_limit(arguments.max_input_bytes);
    cli::ProgressLine progress(cli::ProgressLine::wanted(arguments.quiet), cli::ProgressLine::delay_from_environment());
    auto const doing = [&](std::string const& what, bool placing = false) {
        operation.set(what);
        progress.step(what, placing);
    };
    auto const report_over_progress = [&](std::string const& message) {
        progress.around_message([&] { report(message); });
    };
    doing("read '" + arguments.field_path + "'");
    run::FieldInput const input =
        run::read_field_input(arguments.field_path, arguments.read_options, arguments.preparation);
    if (!input) {
        report_over_progress(cli::in_cli_words(input.error));
        return input.failure == run::FieldInput::Failure::unreadable ? exit_file_failure : exit_usage;
    }
    if (arguments.preparation.fill_gaps > 0 && !arguments.quiet)
        progress.around_message([&] {
            std::cerr << "filled " << input.filled_nodes << " masked nodes in gaps up to "
                      << arguments.preparation.fill_gaps << " nodes wide\n";
        });
    RegularGridField const& field = *input.field;
    // --geographic places on the field's sinusoidal view, whose data units
    // are degrees of latitude on both axes; the lines come back to the lon/lat
    // field, which every output then draws and colours as it would its own.
    geographic::SinusoidalView view;
    if (arguments.geographic) {
        view = geographic::sinusoidal_view(field);
        if (!view) {
            report_over_progress("--geographic: '" + arguments.field_path + "': " + view.error);
            return exit_usage;
        }
    }
    RegularGridField const& placed_field = view ? *view.field : field;
    // A data field's distance is in its own units: checked now that its size is known.
    run::CheckedParameters const checked = run::checked_parameters(arguments.parameters, &placed_field);
    if (!checked) {
        report_over_progress(cli::in_cli_words(checked.error));
        return exit_usage;
    }
    // The quantities the figures name are read before the placement, so that
    // a missing one costs nothing.
    doing("read the figures' quantities from '" + arguments.field_path + "'");
    run::FigureQuantities const quantities = run::read_figure_quantities(
        arguments.field_path, arguments.read_options, input, arguments.figure, !arguments.domain_coordinates);
    if (!quantities) {
        report_over_progress(cli::in_cli_words(quantities.error));
        return exit_usage;
    }
    if (!outputs_can_be_written(arguments, report_over_progress)) return exit_file_failure;

    // Standard output carries only data; the log and the summary never mix into it.
    std::ostream& messages = std::cerr;
    if (arguments.outputs.empty()) report_over_progress("nothing written: name an output with -o FILE (see --help)");
    run::PlacementParameters const& parameters = checked.parameters;
    StreamlineIntegrator const integrator(parameters.integration_step);
    doing("place the streamlines of '" + arguments.field_path + "'", true);
    PlacementSettings settings = parameters.settings();
    settings.log = arguments.quiet ? nullptr : &messages;
    // Called between two streamlines; the placement is never stopped here.
    settings.interrupted = [&progress] {
        progress.streamline_placed();
        return false;
    };
    auto const start = std::chrono::steady_clock::now();
    StreamlinePlacement const placement(placed_field, integrator, settings);
    std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;

    // On standard error, which no output file uses, even with --quiet.
    if (arguments.report) {
        std::string const text = run::quality_report_text(placement, placed_field);
        progress.around_message([&] { std::cerr << text; });
    }
    PlacementGeometry geometry = geometry_of(placement);
    double separating_distance = parameters.separating_distance;
    std::vector<std::vector<Point2>> lon_lat_streamlines;
    if (view) {
        lon_lat_streamlines =
            geographic::streamlines_on(field, placed_field, view.central_longitude, placement.streamlines());
        geometry.domain = field.bounding_box();
        geometry.streamlines = lon_lat_streamlines;
        separating_distance *= placed_field.data_units_per_domain_unit() / field.data_units_per_domain_unit();
    }
    run::OutputGeometries const coordinates(geometry, field, arguments.domain_coordinates);
    std::vector<run::OutputRequest> const outputs(arguments.outputs.begin(), arguments.outputs.end());
    bool const written = run::write_outputs(
        outputs, {coordinates, field, separating_distance, quantities.options, quantities.values()}, std::cout,
        {.failure = report_over_progress, .doing = [&](std::string const& what) { doing(what); }});
    progress.finish();
    if (!arguments.quiet) {
        std::size_t points = 0;
        for (auto const& streamline : geometry.streamlines) points += streamline.size();
        // The stream's default format for a double is printf's %g.
        messages << "placed " << geometry.streamlines.size() << " streamlines, " << points << " points in "
                 << elapsed.count() << " s\n";
    }
    messages.flush();
    return written ? 0 : exit_file_failure;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    cli::remove_temporaries_on_termination_signals();
    cli::ParsedCommandLine const parsed = cli::parse_command_line(
        std::span<char const* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
    if (!parsed.error.empty()) {
        report(parsed.error);
        return exit_usage;
    }
    switch (parsed.command) {
    case cli::Command::help: std::cout << cli::usage_text(); return std::cout.flush() ? 0 : exit_file_failure;
    case cli::Command::version:
        std::cout << "corvane-place " CORVANE_VERSION "\n";
        return std::cout.flush() ? 0 : exit_file_failure;
    case cli::Command::place: break;
    }
    if (std::string const clash = cli::output_clash(parsed.arguments); !clash.empty()) {
        report(clash);
        return exit_usage;
    }
    return cli::run_reporting_exhaustion(
        [&](cli::CurrentOperation& operation) {
            return parsed.arguments.series.given() ? cli::place_series(parsed.arguments, operation, report)
                                                   : place(parsed.arguments, operation);
        },
        report, exit_file_failure);
}
