/*
 * Writes a placement to files and standard output. A format leads down one of two paths: placement
 * files go to the export code with a geometry in domain or output coordinates, while figures are
 * first built from the geometry, field and style and then encoded. OutputGeometries holds both
 * coordinate systems and the way back to the domain, and must outlive the contexts that refer to
 * it. For a set of outputs, files are staged, then committed together, and standard output
 * follows.
 */
#include "run/outputs.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "export/data_coordinates.h"

namespace corvane::run {

namespace {

struct Extension {
    std::string_view text;
    OutputFormat format;
};

// Extensions are listed in lower case, as format_of_path lowers the path's before comparing. The
// tapered formats have no extension; tapered_if_asked chooses them afterwards.
constexpr Extension extensions[] = {{".png", OutputFormat::png},  {".pdf", OutputFormat::pdf},
                                    {".svg", OutputFormat::svg},  {".eps", OutputFormat::eps},
                                    {".vtk", OutputFormat::vtk},  {".stl", OutputFormat::ascii},
                                    {".txt", OutputFormat::ascii}};

// Separates the two writing paths: callers take an empty result to mean a placement file, to be
// written through placement_format.
std::optional<render::FigureFormat> figure_format(OutputFormat format) {
    switch (format) {
    case OutputFormat::svg:
    case OutputFormat::svg_tapered: return render::FigureFormat::svg;
    case OutputFormat::png: return render::FigureFormat::png;
    case OutputFormat::pdf: return render::FigureFormat::pdf;
    default: return std::nullopt;
    }
}

PlacementGeometry const& placement_geometry(OutputFormat format, OutputContext const& context) {
    return keeps_domain(format) ? context.geometries.domain() : context.geometries.outputs();
}

// Meant for formats that figure_format gives nothing for; a figure format passed here would come
// out as ASCII.
ExportFormat placement_format(OutputFormat format) {
    switch (format) {
    case OutputFormat::eps: return ExportFormat::eps;
    case OutputFormat::eps_tapered: return ExportFormat::eps_tapered;
    case OutputFormat::vtk: return ExportFormat::vtk;
    default: return ExportFormat::ascii;
    }
}

// The style of one figure output: an SVG without style options is today's
// plain file; PNG and PDF always have the figures' margin and background.
render::FigureStyle style_for(OutputFormat format, FigureOptions const& options) {
    // The taper can come from the format or from the option, so svg_tapered is tapered even when
    // the options do not ask for it.
    bool const tapered = format == OutputFormat::svg_tapered || options.style().taper;
    if (figure_format(format) == render::FigureFormat::svg && !options.styled()) {
        render::FigureStyle plain = render::FigureStyle::plain_svg();
        plain.taper = tapered;
        // The tapered file's ends were always round.
        plain.round_caps = tapered;
        return plain;
    }
    render::FigureStyle style = options.style();
    style.taper = tapered;
    return style;
}

// The stream reports the cause of a failed write through errno only.
std::string standard_output_failure() {
    // A stream can fail without setting errno; EIO then stands in, so that the message does not
    // end in "Success".
    return std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

std::optional<OutputFormat> format_of_path(std::string_view path) {
    std::size_t const dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "runs.v2/out" has no
    // extension.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
    std::string extension(path.substr(dot));
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Extension const& known : extensions)
        if (known.text == extension) return known.format;
    return std::nullopt;
}

OutputFormat tapered_if_asked(OutputFormat format, FigureOptions const& options) {
    if (!options.style().taper) return format;
    if (format == OutputFormat::eps) return OutputFormat::eps_tapered;
    if (format == OutputFormat::svg) return OutputFormat::svg_tapered;
    return format;
}

bool keeps_domain(OutputFormat format) { return format == OutputFormat::eps || format == OutputFormat::eps_tapered; }

// Members are initialised in the order the class declares them, so storage_ exists before outputs_
// is built on it. Moving storage_ below outputs_ in the class would break that.
OutputGeometries::OutputGeometries(PlacementGeometry const& domain_geometry, RegularGridField const& field,
                                   bool domain_coordinates)
    : domain_(domain_geometry),
      outputs_(domain_coordinates ? domain_geometry : geometry_in_data_coordinates(domain_geometry, field, storage_)) {
    // The geometry itself tells whether it was converted. If not, scale_ stays 1 and lengths pass
    // through in_output_units unchanged.
    if (outputs_.in_data_coordinates) {
        origin_ = field.domain_to_data(Point2{0.0, 0.0});
        scale_ = field.data_units_per_domain_unit();
    }
}

// Inverts data = origin + scale * domain into a factor and an offset for x, then for y. With an
// origin of 10 and a scale of 0.5 they are 2 and -20, so data 12 gives 2 * 12 - 20 = 4, and indeed
// 10 + 0.5 * 4 = 12.
render::PictureToField OutputGeometries::to_field() const {
    return {1.0 / scale_, -origin_.x / scale_, 1.0 / scale_, -origin_.y / scale_};
}

render::FigureResult figure_in_style(OutputGeometries const& geometries, RegularGridField const& field,
                                     double separating_distance, render::FigureStyle const& style,
                                     FigureValues values) {
    // The input points to the field and the scalar values rather than holding them, so they must
    // stay alive while the figure is made.
    render::FigureInput input;
    input.colour_values = values.colour;
    input.width_values = values.width;
    input.geometry = geometries.outputs();
    input.field = &field;
    input.to_field = geometries.to_field();
    // The geometry is in output coordinates, so the distance that spaces the arrows must be
    // converted to the same units.
    input.separating_distance = geometries.in_output_units(separating_distance);
    return render::make_figure(input, style);
}

render::FigureResult figure_of(OutputFormat format, OutputContext const& context) {
    return figure_in_style(context.geometries, context.field, context.separating_distance,
                           style_for(format, context.figure), context.values);
}

SaveResult save_figure(std::string const& path, render::FigureFormat format, OutputGeometries const& geometries,
                       RegularGridField const& field, double separating_distance, render::FigureStyle const& style) {
    // No scalars are passed on this path, so the figure falls back on the magnitude.
    render::FigureResult const built = figure_in_style(geometries, field, separating_distance, style);
    if (!built) return {false, "cannot draw '" + path + "': " + built.error};
    return render::save_figure(path, format, *built.figure);
}

// Leaves the finished file in `staged` without putting it in place; the caller decides when to
// commit.
SaveResult stage_output(std::string const& path, OutputFormat format, OutputContext const& context,
                        StagedFile& staged) {
    std::optional<render::FigureFormat> const figure_kind = figure_format(format);
    if (!figure_kind)
        return stage_placement_file(path, placement_format(format), placement_geometry(format, context), staged);
    render::FigureResult const built = figure_of(format, context);
    if (!built) return {false, "cannot draw '" + path + "': " + built.error};
    return render::stage_figure(path, *figure_kind, *built.figure, staged);
}

SaveResult save_output(std::string const& path, OutputFormat format, OutputContext const& context) {
    StagedFile staged;
    SaveResult const result = stage_output(path, format, context, staged);
    // Only a fully staged file is committed; a failure is returned before the target is replaced.
    return result ? staged.commit() : result;
}

bool write_output(std::ostream& stream, OutputFormat format, OutputContext const& context) {
    std::optional<render::FigureFormat> const figure_kind = figure_format(format);
    if (!figure_kind) return write_placement(stream, placement_format(format), placement_geometry(format, context));
    render::FigureResult const built = figure_of(format, context);
    // The test of `built` comes first because the figure may be read only when it was drawn.
    return built && render::write_figure(stream, *figure_kind, *built.figure);
}

bool write_outputs(std::span<OutputRequest const> outputs, OutputContext const& context, std::ostream& standard_output,
                   OutputReports const& reports) {
    std::vector<StagedFile> staged;
    staged.reserve(outputs.size());
    bool ok = true;
    // A failed file does not end the loop, so one run reports the failures of all the files.
    for (OutputRequest const& output : outputs) {
        if (output.path == "-") continue;
        StagedFile file;
        reports.doing("write '" + output.path + "'");
        if (SaveResult const result = stage_output(output.path, output.format, context, file); !result) {
            reports.failure(result.error);
            ok = false;
        }
        staged.push_back(std::move(file));
    }
    // Nothing has been committed yet, and standard output has not been written either.
    if (!ok) return false;  // the staged temporaries are removed with `staged`
    // A commit that fails is reported, but the files after it are still put in place, and so is
    // standard output written.
    for (StagedFile& file : staged) {
        if (SaveResult const result = file.commit(); !result) {
            reports.failure(result.error);
            ok = false;
        }
    }
    // A stream cannot be staged or taken back, so it waits until the files have been staged.
    for (OutputRequest const& output : outputs) {
        if (output.path != "-") continue;
        reports.doing("write standard output");
        // Clears what earlier calls left behind, so that standard_output_failure does not report
        // an unrelated cause.
        errno = 0;
        if (!write_output(standard_output, output.format, context)) {
            reports.failure(standard_output_failure());
            ok = false;
        }
    }
    return ok;
}

}  // namespace corvane::run
