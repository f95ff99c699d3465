#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/placement_file.h"
#include "render/figure.h"

namespace corvane::cli {

// Every kind of file corvane-place writes: the placement files of the core
// and the figures.
enum class OutputFormat { ascii, eps, eps_tapered, vtk, svg, svg_tapered, png, pdf };

// The format of `-o FILE`, from its extension (in any case); nothing for an
// extension not in known_extensions.
std::optional<OutputFormat> format_of_path(std::string_view path);
inline constexpr std::string_view known_extensions = ".png .pdf .svg .eps .vtk .stl .txt";

// The figure options of the command line, applied to the figures' defaults.
struct FigureOptions {
    render::FigureStyle style;
    std::vector<std::string> given;  // the option names, once each

    // An SVG keeps today's plain form unless an option other than --taper
    // asks for a style.
    bool styled() const;
    bool was_given(std::string_view name) const;
};

// Stores one figure option with its values (two for --range); the error
// names the option, what it takes and what was given, or is empty.
std::string apply_figure_option(std::string_view name, std::span<std::string_view const> values,
                                FigureOptions& options);
// Options that make no sense without another one; empty when all is well.
std::string check_figure_options(FigureOptions const& options);

// With --taper, an EPS or SVG named by -o is the tapered one (--eps keeps
// its fixed, untapered file).
OutputFormat tapered_if_asked(OutputFormat format, FigureOptions const& options);

// What every output is made from. The geometry is in the outputs'
// coordinates (a data field's own, or the domain); `to_field` maps them to
// the field's domain, and the separating distance is in their units. EPS
// keeps its page in the domain: `domain_geometry`.
struct OutputContext {
    PlacementGeometry geometry;
    PlacementGeometry domain_geometry;
    RegularGridField const& field;
    render::PictureToField to_field;
    double separating_distance;
    FigureOptions const& figure;
};

// One output, staged (see StagedFile) or written to a stream.
SaveResult stage_output(std::string const& path, OutputFormat format, OutputContext const& context, StagedFile& staged);
bool write_output(std::ostream& stream, OutputFormat format, OutputContext const& context);

// The help text's part on figures.
std::string_view figure_usage_text();

}  // namespace corvane::cli
