/*
 * Turns output names and figure options into files or streams. Options are applied one at a time
 * into a FigureOptions, and checked against each other once all are in. A path's extension picks
 * the format, which --taper may then change to a tapered one. Writing splits on figure_format:
 * formats it knows are drawn as a figure from the context and a style, the rest go to the
 * placement writers with their own choice of geometry.
 */
#include "cli/figure_outputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

namespace corvane::cli {

namespace {

struct Extension {
    std::string_view text;
    OutputFormat format;
};

// Keys are lower case because format_of_path lowers the extension before comparing. The tapered
// formats have no extension of their own; tapered_if_asked reaches them from .eps and .svg.
constexpr Extension extensions[] = {{".png", OutputFormat::png},  {".pdf", OutputFormat::pdf},
                                    {".svg", OutputFormat::svg},  {".eps", OutputFormat::eps},
                                    {".vtk", OutputFormat::vtk},  {".stl", OutputFormat::ascii},
                                    {".txt", OutputFormat::ascii}};

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Accepts the text only if all of it is one finite number, so "12px" and an empty value give
// nothing. std::from_chars ignores the locale but refuses a leading plus, which is therefore
// removed first; it does read "inf" and "nan", hence the isfinite test.
std::optional<double> number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0.0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An empty result marks a placement format; stage_output and write_output choose their path by it.
std::optional<render::FigureFormat> figure_format(OutputFormat format) {
    switch (format) {
    case OutputFormat::svg:
    case OutputFormat::svg_tapered: return render::FigureFormat::svg;
    case OutputFormat::png: return render::FigureFormat::png;
    case OutputFormat::pdf: return render::FigureFormat::pdf;
    default: return std::nullopt;
    }
}

// The geometry a placement file is written from: EPS keeps the domain.
PlacementGeometry const& placement_geometry(OutputFormat format, OutputContext const& context) {
    // Both results are references into the context, which must outlive their use.
    bool const eps = format == OutputFormat::eps || format == OutputFormat::eps_tapered;
    return eps ? context.domain_geometry : context.geometry;
}

// Figure formats would fall through to ascii here, so callers ask figure_format first and come
// here only when it is empty.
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
    // Taper can come from the format or from the option. PNG and PDF have no tapered format, so
    // for them the option alone decides.
    bool const tapered = format == OutputFormat::svg_tapered || options.style.taper;
    if (figure_format(format) == render::FigureFormat::svg && !options.styled()) {
        render::FigureStyle plain = render::FigureStyle::plain_svg();
        plain.taper = tapered;
        // The tapered file's ends were always round.
        plain.round_caps = tapered;
        return plain;
    }
    // A copy, so that setting taper for one output leaves the shared options unchanged for the
    // next.
    render::FigureStyle style = options.style;
    style.taper = tapered;
    return style;
}

// On failure the result is empty and error holds the reason. The geometry, to_field and separating
// distance must all belong to the same output coordinates, since the figure combines them.
std::optional<render::Figure> figure_for(OutputFormat format, OutputContext const& context, std::string& error) {
    render::FigureInput input;
    input.geometry = context.geometry;
    input.field = &context.field;
    input.to_field = context.to_field;
    input.separating_distance = context.separating_distance;
    render::FigureResult built = render::make_figure(input, style_for(format, context.figure));
    error = built.error;
    return std::move(built.figure);
}

}  // namespace

std::optional<OutputFormat> format_of_path(std::string_view path) {
    std::size_t const dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "run.png/out" has no
    // extension, while "run.v2/out.PNG" yields ".png".
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
    std::string extension(path.substr(dot));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can have as plain char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Extension const& known : extensions)
        if (known.text == extension) return known.format;
    return std::nullopt;
}

bool FigureOptions::was_given(std::string_view name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
}

// Goes by the names given and not by the values, so "--background white" counts as styling
// although white is the default.
bool FigureOptions::styled() const {
    return std::any_of(given.begin(), given.end(), [](std::string const& name) { return name != "--taper"; });
}

// Each test below matches at most one name, and a flag needs no value. The name is recorded before
// its value is checked, so options must not be used after an error. --range reads two values
// without testing the count; the caller has to supply both.
std::string apply_figure_option(std::string_view name, std::span<std::string_view const> values,
                                FigureOptions& options) {
    render::FigureStyle& style = options.style;
    options.given.emplace_back(name);
    // Flags come with no values; the empty view keeps the message prefix below valid for them.
    std::string_view const value = values.empty() ? std::string_view() : values.front();
    std::string const got = ", got " + in_quotes(value);
    if (name == "--taper") style.taper = true;
    if (name == "--colorbar") style.colorbar = true;
    if (name == "--arrows") style.arrows = true;
    if (name == "--width") {
        std::optional<double> const px = number(value);
        // Enough for a poster; 16 pixels is the least that still shows lines.
        if (!px || *px != std::floor(*px) || *px < 16 || *px > 20000)
            return "--width must be a whole number of pixels between 16 and 20000" + got;
        style.width = static_cast<int>(*px);
    }
    if (name == "--line-width") {
        std::optional<double> const w = number(value);
        if (!w || *w < 0.01 || *w > 100) return "--line-width must be a number between 0.01 and 100" + got;
        style.line_width = *w;
    }
    if (name == "--arrow-spacing") {
        std::optional<double> const l = number(value);
        if (!l || !(*l > 0)) return "--arrow-spacing must be a positive number" + got;
        style.arrow_spacing = *l;
    }
    if (name == "--color") {
        std::optional<render::Colour> const c = render::parse_colour(value);
        // "none" is a colour only a background can take, so it is refused for lines and arrows.
        if (!c || c->is_none()) return "--color must be a CSS colour name or #rrggbb" + got;
        style.colour = *c;
    }
    if (name == "--background") {
        // Tested before the colour parser, since "magnitude" is a mode and not a colour;
        // style.background keeps its value.
        if (value == "magnitude") {
            style.magnitude_background = true;
        } else if (std::optional<render::Colour> const c = render::parse_colour(value)) {
            style.background = *c;
        } else {
            return "--background must be a CSS colour name, #rrggbb, none or magnitude" + got;
        }
    }
    if (name == "--color-by") {
        if (value != "magnitude") return "--color-by must be magnitude" + got;
        style.colour_by_magnitude = true;
    }
    if (name == "--colormap") {
        std::optional<render::Colormap> const map = render::colormap_named(value);
        if (!map) return "--colormap must be one of " + std::string(render::colormap_names()) + got;
        style.colormap = *map;
    }
    if (name == "--range") {
        std::optional<double> const low = number(values[0]), high = number(values[1]);
        // Equal ends are refused as well: "2 2" would leave the colormap an interval of zero
        // length.
        if (!low || !high || !(*low < *high))
            return "--range needs two numbers MIN MAX with MIN below MAX, got " + in_quotes(values[0]) + " " +
                   in_quotes(values[1]);
        style.range = {{*low, *high}};
    }
    return {};
}

// Runs after every option has been applied, because the order on the command line is free:
// --colorbar may come before the --color-by it needs.
std::string check_figure_options(FigureOptions const& options) {
    bool const magnitude = options.style.colour_by_magnitude || options.style.magnitude_background;
    // Asks what was given, not what the style holds, because a colormap is set by default and
    // would tell nothing.
    for (std::string_view const name : {"--colormap", "--range", "--colorbar"})
        if (options.was_given(name) && !magnitude)
            return std::string(name) + " needs --color-by magnitude or --background magnitude";
    if (options.was_given("--arrow-spacing") && !options.style.arrows) return "--arrow-spacing needs --arrows";
    return {};
}

// PNG, PDF and the other formats come back unchanged; for the figures among them, style_for still
// picks up the taper from the options.
OutputFormat tapered_if_asked(OutputFormat format, FigureOptions const& options) {
    if (!options.style.taper) return format;
    if (format == OutputFormat::eps) return OutputFormat::eps_tapered;
    if (format == OutputFormat::svg) return OutputFormat::svg_tapered;
    return format;
}

SaveResult stage_output(std::string const& path, OutputFormat format, OutputContext const& context,
                        StagedFile& staged) {
    std::optional<render::FigureFormat> const figure_kind = figure_format(format);
    // Placement files are staged directly and need no style, so a figure option has no effect on
    // them beyond the EPS taper already in the format.
    if (!figure_kind)
        return stage_placement_file(path, placement_format(format), placement_geometry(format, context), staged);
    std::string error;
    std::optional<render::Figure> const figure = figure_for(format, context, error);
    // Returning before stage_figure leaves staged untouched when the figure could not be made.
    if (!figure) return {false, "cannot draw '" + path + "': " + error};
    return render::stage_figure(path, *figure_kind, *figure, staged);
}

// Takes the same route as stage_output, but reports only success or failure: the text in error is
// dropped.
bool write_output(std::ostream& stream, OutputFormat format, OutputContext const& context) {
    std::optional<render::FigureFormat> const figure_kind = figure_format(format);
    if (!figure_kind) return write_placement(stream, placement_format(format), placement_geometry(format, context));
    std::string error;
    std::optional<render::Figure> const figure = figure_for(format, context, error);
    return figure && render::write_figure(stream, *figure_kind, *figure);
}

// The literals join into one string of static lifetime, so the view stays valid for the whole run.
// The limits and colormap names are typed in by hand; a change to the checks in
// apply_figure_option has to be repeated here.
std::string_view figure_usage_text() {
    return "Figures (PNG, PDF and SVG; lengths in the outputs' units, a data field's\n"
           "own unless --coordinates domain; widths in units of the longer side\n"
           "measuring 512):\n"
           "  --width PX                 PNG pixels on the longer side, 16 to 20000 (1600)\n"
           "  --background C             white (the default), a CSS colour name, #rrggbb,\n"
           "                             none (transparent PNG and SVG) or magnitude (the\n"
           "                             field's magnitude in the colormap)\n"
           "  --line-width W             line width in domain units (the longer side\n"
           "                             measuring 512, whatever the outputs' units),\n"
           "                             0.01 to 100 (0.5)\n"
           "  --color C                  colour of lines and arrows (black)\n"
           "  --taper                    lines thicker in the middle, in every picture; an\n"
           "                             EPS named by -o is then the one of --eps-tapered\n"
           "  --color-by magnitude       colour lines by the field's magnitude\n"
           "  --colormap NAME            viridis (the default), magma, inferno, plasma,\n"
           "                             cividis or gray\n"
           "  --range MIN MAX            magnitudes at the ends of the colormap (default:\n"
           "                             the field's range)\n"
           "  --colorbar                 a labelled colour bar right of the picture\n"
           "  --arrows                   arrowheads along the flow\n"
           "  --arrow-spacing L          arc length between arrows in the outputs' units\n"
           "                             (a data field's own unless --coordinates domain;\n"
           "                             4 separating distances)\n"
           "An SVG without any of these (--taper aside) is the plain file of --svg.\n";
}

}  // namespace corvane::cli
