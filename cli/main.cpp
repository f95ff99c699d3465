// corvane-place: the placement of the desktop program, from the command line.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/field_input.h"
#include "cli/figure_outputs.h"
#include "cli/memory_exhaustion.h"
#include "cli/output_identity.h"
#include "cli/place_arguments.h"
#include "cli/report_output.h"
#include "cli/termination_cleanup.h"
#include "export/placement_file.h"
#include "field/bounded_read.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "placement/streamline_placement.h"

namespace {

using namespace corvane;

constexpr int exit_file_failure = 1;
constexpr int exit_usage = 2;

void report(std::string const& message) { std::cerr << "corvane-place: " << message << '\n'; }

// The stream reports the cause of a failed write through errno only.
std::string standard_output_failure() {
    return std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO);
}

// Every output is checked before the placement runs, so that a bad name
// costs nothing and a failing run leaves no file behind.
bool outputs_can_be_written(cli::PlaceArguments const& arguments) {
    bool ok = true;
    for (cli::OutputRequest const& output : arguments.outputs) {
        if (output.path == "-") continue;
        if (SaveResult const check = check_output_path(output.path); !check) {
            report(check.error);
            ok = false;
        }
    }
    return ok;
}

// Writes every output, reporting each that fails; true when all were written.
// The files are all written to temporaries first and put in place only when
// every one of them was written, so a failing run changes none of them.
// Standard output comes last, once the files are in place.
bool write_outputs(cli::PlaceArguments const& arguments, cli::OutputContext const& context,
                   cli::CurrentOperation& operation) {
    std::vector<StagedFile> staged;
    staged.reserve(arguments.outputs.size());
    bool ok = true;
    for (cli::OutputRequest const& output : arguments.outputs) {
        if (output.path == "-") continue;
        StagedFile file;
        operation.set("write '" + output.path + "'");
        if (SaveResult const result = cli::stage_output(output.path, output.format, context, file); !result) {
            report(result.error);
            ok = false;
        }
        staged.push_back(std::move(file));
    }
    if (!ok) return false;  // the staged temporaries are removed with `staged`
    for (StagedFile& file : staged) {
        if (SaveResult const result = file.commit(); !result) {
            report(result.error);
            ok = false;
        }
    }
    for (cli::OutputRequest const& output : arguments.outputs) {
        if (output.path != "-") continue;
        operation.set("write standard output");
        errno = 0;
        if (!cli::write_output(std::cout, output.format, context)) {
            report(standard_output_failure());
            ok = false;
        }
    }
    return ok;
}

int place(cli::PlaceArguments const& arguments, cli::CurrentOperation& operation) {
    if (arguments.max_input_bytes != 0) set_input_size_limit(arguments.max_input_bytes);
    operation.set("read '" + arguments.field_path + "'");
    cli::FieldInput const input = cli::read_field_input(arguments);
    if (!input) {
        report(input.error);
        return input.exit_code;
    }
    if (!outputs_can_be_written(arguments)) return exit_file_failure;

    // Standard output carries only data; the log and the summary never mix into it.
    std::ostream& messages = std::cerr;
    if (arguments.outputs.empty()) report("nothing written: name an output with -o FILE (see --help)");
    RegularGridField const& field = *input.field;
    StreamlineIntegrator const integrator(arguments.integration_step);
    operation.set("place the streamlines of '" + arguments.field_path + "'");
    auto const start = std::chrono::steady_clock::now();
    StreamlinePlacement const placement(field, integrator,
                                        {.separating_distance = input.separating_distance,
                                         .saturation_ratio = arguments.saturation_ratio,
                                         .sampling_step = arguments.sampling_step,
                                         .mode = arguments.mode,
                                         .log = arguments.quiet ? nullptr : &messages});
    std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;

    // On standard error, which no output file uses, even with --quiet.
    if (arguments.report) cli::write_quality_report(std::cerr, placement, field);
    PlacementGeometry const geometry = geometry_of(placement);
    cli::OutputGeometries const coordinates(geometry, field, arguments.domain_coordinates);
    bool const written = write_outputs(arguments,
                                       {coordinates.outputs(), coordinates.domain(), field, coordinates.to_field(),
                                        coordinates.in_output_units(input.separating_distance), arguments.figure},
                                       operation);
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
        [&](cli::CurrentOperation& operation) { return place(parsed.arguments, operation); }, report,
        exit_file_failure);
}
