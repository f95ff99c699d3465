#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/placement_file.h"
#include "field/regular_grid_field.h"
#include "render/figure.h"
#include "run/figure_options.h"

// The outputs of a placement: every kind of file, the format a path names,
// the coordinates they are written in, and writing them all or none.

namespace corvane::run {

// The placement files of the core and the figures.
enum class OutputFormat { ascii, eps, eps_tapered, vtk, svg, svg_tapered, png, pdf };

// The format of a file, from its extension (in any case); nothing for an
// extension not in known_extensions.
std::optional<OutputFormat> format_of_path(std::string_view path);
inline constexpr std::string_view known_extensions = ".png .pdf .svg .eps .vtk .stl .txt";

// With the taper asked for, an EPS or SVG named by its extension is the
// tapered one.
OutputFormat tapered_if_asked(OutputFormat format, FigureOptions const& options);

// EPS keeps its page in the engine's domain, whatever the other outputs' coordinates.
bool keeps_domain(OutputFormat format);

// The coordinates the outputs are written in: EPS always in the engine's
// domain; the others in the field's data coordinates unless the domain is
// asked for (a field without a frame has only the domain).
class OutputGeometries {
public:
    OutputGeometries(PlacementGeometry const& domain_geometry, RegularGridField const& field, bool domain_coordinates);
    OutputGeometries(OutputGeometries const&) = delete;  // the data geometry views storage_
    OutputGeometries& operator=(OutputGeometries const&) = delete;

    PlacementGeometry const& domain() const { return domain_; }
    // The geometry of every output but EPS.
    PlacementGeometry const& outputs() const { return outputs_; }
    // From the outputs' coordinates back to the field's domain, for the
    // figures' magnitude lookup.
    render::PictureToField to_field() const;
    // A length of the domain in the outputs' units.
    double in_output_units(double domain_length) const { return domain_length * scale_; }

private:
    std::vector<std::vector<Point2>> storage_;
    PlacementGeometry domain_;
    PlacementGeometry outputs_;
    Point2 origin_;       // data coordinates of the domain's origin
    double scale_ = 1.0;  // output units per domain unit
};

// The scalars of the input file that the figures colour and size their
// lines by (run/figure_quantities.h), on the field's nodes; null: the
// magnitude. Viewed, not copied.
struct FigureValues {
    std::vector<double> const* colour = nullptr;
    std::vector<double> const* width = nullptr;
};

// What every output is made from: the geometries, the field (for the
// magnitude styles), the separating distance in domain units (it sizes the
// arrows), the figures' style and the quantities it names.
struct OutputContext {
    OutputGeometries const& geometries;
    RegularGridField const& field;
    double separating_distance;
    FigureOptions const& figure;
    FigureValues values = {};
};

// The figure of one figure output (SVG, PNG, PDF) in its style, for callers
// that draw it themselves; `error` says why it cannot be drawn.
render::FigureResult figure_of(OutputFormat format, OutputContext const& context);

// The same in a style of the caller's own (the desktop program's view gives
// one): drawn in the outputs' coordinates, the magnitude looked up in the
// field's domain, the arrows spaced by the separating distance (domain units).
render::FigureResult figure_in_style(OutputGeometries const& geometries, RegularGridField const& field,
                                     double separating_distance, render::FigureStyle const& style,
                                     FigureValues values = {});
SaveResult save_figure(std::string const& path, render::FigureFormat format, OutputGeometries const& geometries,
                       RegularGridField const& field, double separating_distance, render::FigureStyle const& style);

// One output, staged (see StagedFile), saved in place, or written to a stream.
SaveResult stage_output(std::string const& path, OutputFormat format, OutputContext const& context, StagedFile& staged);
SaveResult save_output(std::string const& path, OutputFormat format, OutputContext const& context);
bool write_output(std::ostream& stream, OutputFormat format, OutputContext const& context);

// One file to write; `path` "-" stands for standard output.
struct OutputRequest {
    OutputFormat format;
    std::string path;
};

// What writing the outputs tells its caller: each failure's message, and
// what it is about to write (for a message should memory run out then).
struct OutputReports {
    std::function<void(std::string const&)> failure;
    std::function<void(std::string const&)> doing;
};

// Writes every output, reporting each that fails; true when all were
// written. The files are all written to temporaries first and put in place
// only when every one of them was written, so a failing run changes none of
// them. Standard output comes last, once the files are in place.
bool write_outputs(std::span<OutputRequest const> outputs, OutputContext const& context, std::ostream& standard_output,
                   OutputReports const& reports);

}  // namespace corvane::run
