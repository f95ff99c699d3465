#pragma once

// Figures of a placement: the streamlines, styled, as SVG, PDF, EPS or PNG.
//
// One model, four backends. A caller (the CLI, the desktop program, the
// Python package) describes what to draw with a FigureInput (the placement's
// geometry, optionally the field for colouring by magnitude) and a
// FigureStyle, builds the Figure once with make_figure, and hands it to any
// backend:
//
//     render::FigureInput input;
//     input.geometry = geometry_of(placement);          // or data coordinates
//     input.field = &field;                             // for magnitude only
//     input.separating_distance = distance;             // sizes the arrows
//     render::FigureStyle style;
//     style.arrows = true;
//     style.colour_by_magnitude = true;
//     render::FigureResult built = render::make_figure(input, style);
//     if (!built) { report(built.error); return; }
//     render::save_figure("out.png", render::FigureFormat::png, *built.figure);   // a path
//     render::write_figure(std::cout, render::FigureFormat::svg, *built.figure);  // a stream
//     std::string pdf = render::figure_bytes(render::FigureFormat::pdf, *built.figure);  // memory
//
// Coordinates. The picture is drawn in the geometry's own coordinates (the
// 512-unit domain, or the data's coordinates: any rectangle), y pointing up.
// Sizes that are about looks rather than the data (line width, margin, text)
// are in figure units, in which the longer side of the domain measures 512
// whatever its coordinates, so that a style looks the same on every field.
// A PDF page or an EPS has one point per figure unit; an SVG has one user unit per
// figure unit, its viewBox in the geometry's coordinates relative to the
// domain's lower-left corner (a geometry in data coordinates, see
// geometry_in_data_coordinates, keeps them as they are); a PNG has
// FigureStyle::width pixels on the
// longer side of the domain plus its margins.
//
// The field is looked up in its own domain: FigureInput::to_field maps the
// picture's coordinates there (the identity for a placement in domain units).
// For a placement drawn in the data's coordinates, the mapping and the
// separating distance in data units come from the outputs' coordinates of
// the doors' library (run::OutputGeometries, run/outputs.h), which every
// door draws its figures through.
// A node with a non-finite sample is land, and so is the square of half a
// cell round it: there is no magnitude there (the magnitude background
// leaves it white, lines keep `colour`); the rest of a cell with land at a
// corner takes its magnitude from the water corners (FieldMagnitude). The
// land (FigureStyle::mask_colour) is drawn over the background, under the
// lines.
//
// Quantities. Lines may be coloured, and their widths set, by any scalar on
// the field's nodes (FigureInput::colour_values, width_values) instead of
// the magnitude; the figure views them as it views the geometry.
//
// Pieces for callers that draw by themselves (the desktop program's view):
// arrow_rule and place_arrows (render/arrows.h) give the arrowheads,
// colormap_colour (render/colormap.h) the colours of a map, FieldMagnitude
// (render/field_magnitude.h) the magnitude, and a built Figure its arrows()
// with colour_at() each arrow's centre, exactly as the backends draw them.
//
// Axes. A door turns them on with `style.axes.shown = true` and fills in the
// texts it has (an option's value, or the field's coordinate names and
// units, such as "longitude (degrees_east)"); empty texts are left out,
// and a text that is not one line of UTF-8 is refused by make_figure:
//
//     style.axes.shown = true;
//     style.axes.x_label = "x (m)";
//     style.axes.title = "Cylinder wake";
//
// The ticks are at round values of the geometry's coordinates (render/ticks.h):
// the field's data units for a geometry in data coordinates, domain units
// otherwise. The frame is the domain's edge; the margins grow by what the
// ticks and texts need, so that `margin` stays the paper round them (and a
// PNG's `width` spans that room too, the colour bar's panel aside). The look
// is matplotlib's default one, scaled so that the domain's longer side
// measures what its axes' width does (357 points of a 6.4-inch figure):
// DejaVu Sans at 10 points for the tick and axis labels and 12 for the title,
// outward ticks 3.5 points long, frame and ticks 0.8 points wide. With a
// colour bar, its labels take the tick labels' size. Without axes every file
// is the same as before they existed.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/placement_geometry.h"
#include "export/save_file.h"
#include "render/arrows.h"
#include "render/colormap.h"
#include "render/colour.h"
#include "render/field_magnitude.h"

namespace corvane::render {

// EPS here is the figure model's Encapsulated PostScript, drawn by cairo; the
// classic EPS files of a placement, whose bytes are fixed, are export/'s.
enum class FigureFormat { svg, pdf, png, eps };

// A frame round the domain with ticks, their labels, axis labels and a title.
struct AxesStyle {
    bool shown = false;
    std::string x_label;  // under the x axis; empty: none
    std::string y_label;  // left of the y axis, reading upwards; empty: none
    std::string title;    // above the frame; empty: none
};

struct FigureStyle {
    int width = 1600;                   // PNG pixels on the longer side (domain and margins)
    double margin = 10.0;               // figure units on every side of the domain
    Colour background = white;          // no_colour: transparent PNG and SVG, unpainted PDF page
    bool magnitude_background = false;  // the field's magnitude under the lines, on white

    double line_width = 0.5;  // figure units; with `taper`, the widths scale by line_width / 0.5
    Colour colour = black;    // of lines and arrows, unless coloured by magnitude
    bool round_caps = true;
    bool taper = false;  // the tapered PostScript file's widths, as filled outlines

    bool colour_by_magnitude = false;
    Colormap colormap = Colormap::viridis;  // also for the magnitude background
    // low < high; default: the field's range, empty where it is constant up
    // to rounding (within_rounding)
    std::optional<std::pair<double, double>> range;
    bool colorbar = false;       // a labelled bar to the right of the domain
    std::string colorbar_label;  // beside the colour bar, reading upwards; empty: none

    // Widths that follow a quantity (the magnitude, or FigureInput::width_values)
    // instead of line_width: width_range.first (figure units) at the quantity's
    // lowest value over the unmasked nodes, .second at its highest, linear in
    // between and the first where the quantity is masked. Drawn as filled
    // outlines, as the taper is; the two do not go together.
    bool width_by_quantity = false;
    std::pair<double, double> width_range{0.25, 2.0};

    // The land: every masked node of the field owns the square half a cell
    // round it (the boundary lies half-way between a water node and a land
    // node), clipped to the domain, painted in this colour under the lines.
    // no_colour, or a figure without a field, leaves them out.
    Colour mask_colour = light_grey;

    bool arrows = false;
    double arrow_spacing = 0.0;  // picture units of arc length; 0: default_arrow_spacing (render/arrows.h)

    // Sizes kept inside the spacing, so that neighbouring lines and their
    // arrowheads never overlap however close the lines are placed. With d the
    // separating distance in figure units: the line width at most d / 5
    // (unless `line_width_given`: a width asked for is drawn as asked), a
    // tapered line at most 2 d / 5 at its thickest, an arrowhead at most d
    // long and 4 d / 5 wide. At the default spacing (d = 12) none of these
    // bounds is reached. Off, the sizes are the style's own (the plain SVG,
    // the desktop program's view).
    bool fit_to_spacing = false;
    bool line_width_given = false;

    AxesStyle axes;

    // Today's SVG file, exactly: no margin, no background, no land, square ends.
    static FigureStyle plain_svg();
    bool needs_field() const { return colour_by_magnitude || magnitude_background || colorbar || width_by_quantity; }
};

struct FigureInput {
    PlacementGeometry geometry;               // viewed, not copied: must outlive the figure
    RegularGridField const* field = nullptr;  // needed by the magnitude styles only
    PictureToField to_field;                  // picture coordinates to the field's domain
    double separating_distance = 12.0;        // picture units: sizes and spaces the arrows
    // Scalars on the field's nodes (its node order, NaN where masked), viewed
    // and not copied: the colouring quantity in place of the magnitude (for
    // the lines, the arrows, the background and the bar alike), and the
    // quantity the widths follow in its place. Null: the magnitude.
    std::vector<double> const* colour_values = nullptr;
    std::vector<double> const* width_values = nullptr;
};

struct FigureResult;

// The built figure: the layout, the arrows and the colour lookup, shared by
// the backends. It views the geometry of its input and owns the rest.
class Figure {
public:
    PlacementGeometry const& geometry() const { return geometry_; }
    FigureStyle const& style() const { return style_; }

    // Picture units per figure unit: the domain's longer side over 512.
    double unit() const { return unit_; }
    // The whole picture in the geometry's coordinates: the domain, its
    // margins and the colour bar's panel.
    DomainRectangle const& canvas() const { return canvas_; }
    // PNG size in pixels, and pixels per picture unit.
    int pixel_width() const { return pixel_width_; }
    int pixel_height() const { return pixel_height_; }
    double pixels_per_unit() const { return pixels_per_unit_; }

    std::vector<Arrow> const& arrows() const { return arrows_; }

    // The factor on the tapered rule's widths (0.1 .. 1.9 for the 0.5 line of
    // the PostScript files) that gives this figure's tapered widths in
    // picture units.
    double taper_scale() const { return style_.line_width / 0.5 * unit_; }

    // The field's magnitude at a picture point; NaN without a field, outside
    // the domain and in masked cells.
    double magnitude_at(Point2 p) const;
    // The colormap position of a magnitude: 0 at the range's low end, 1 at its
    // high end; NaN for NaN.
    double colormap_position(double magnitude) const;
    double range_low() const { return range_low_; }
    double range_high() const { return range_high_; }
    // The colour of a line or arrow at a picture point.
    Colour colour_at(Point2 p) const;
    // The colormap entry (0 .. 255) of a line at p, or -1 for the plain colour.
    int colour_index_at(Point2 p) const;
    Colour colour_of_index(int index) const {
        return index < 0 ? style_.colour : colormap_entry(style_.colormap, index);
    }

    // The full widths (picture units) at the points of a streamline: the
    // taper's or the width quantity's; empty for lines of one width.
    void point_widths(std::vector<Point2> const& points, std::vector<double>& widths) const;
    bool varying_widths() const { return style_.taper || style_.width_by_quantity; }

    // The land's squares (see FigureStyle::mask_colour), the neighbouring
    // masked nodes of a row merged into one rectangle, in picture coordinates.
    std::vector<DomainRectangle> const& mask() const { return mask_; }

    // A line of text, black, as every backend places it.
    struct Text {
        std::string text;
        Point2 at;             // on the baseline, picture coordinates
        double size = 0.0;     // picture units
        double align = 0.0;    // the part of its advance left of (below) `at`: 0, 0.5 or 1
        bool upwards = false;  // turned a quarter anticlockwise, as a y axis's label
    };
    // The colour bar: the bar's rectangle (picture coordinates), its ticks'
    // labels at round values of the range (render/ticks.h) and its own label.
    struct ColourBar {
        DomainRectangle bar;
        double text_size = 0.0;  // picture units
        // An empty range: the bar in the one colour every magnitude gets,
        // the colormap's low end, with one label at its middle.
        bool constant = false;
        struct Label {
            double value;
            double y;
            std::string text;
        };
        std::vector<Label> labels;
        // The ticks' common power or offset above the bar, and the bar's own
        // label (FigureStyle::colorbar_label) reading upwards right of the
        // tick labels, where there are.
        std::vector<Text> texts;
    };
    std::optional<ColourBar> const& colour_bar() const { return colour_bar_; }

    // The axes: the frame round the domain, the ticks below its bottom edge
    // and left of its left edge, and every text (tick labels, the offset of
    // the tick labels where they have one, axis labels, title).
    struct Axes {
        DomainRectangle frame;
        double line_width = 0.0;               // picture units, of frame and ticks
        double tick_length = 0.0;              // picture units, outwards from the frame's centre line
        std::vector<double> x_ticks, y_ticks;  // picture coordinates along each axis
        std::vector<Text> texts;
    };
    std::optional<Axes> const& axes() const { return axes_; }

private:
    friend FigureResult make_figure(FigureInput const& input, FigureStyle const& style);

    // Whether a text is one line of UTF-8, as make_figure takes labels and titles.
    bool is_one_line_of_text(std::string_view text);
    Figure() = default;

    PlacementGeometry geometry_;
    FigureStyle style_;
    double unit_ = 1.0;
    DomainRectangle canvas_;
    int pixel_width_ = 1, pixel_height_ = 1;
    double pixels_per_unit_ = 1.0;
    std::vector<Arrow> arrows_;
    std::shared_ptr<FieldMagnitude const> magnitude_;
    std::shared_ptr<FieldMagnitude const> width_quantity_;
    std::vector<DomainRectangle> mask_;
    PictureToField to_field_;
    double range_low_ = 0.0, range_high_ = 1.0;
    std::optional<ColourBar> colour_bar_;
    std::optional<Axes> axes_;
};

// A figure, or `error`: a style that cannot be drawn for this input (a
// magnitude style without a field, an empty range, an axis label of two
// lines), stated in one line.
struct FigureResult {
    std::optional<Figure> figure;
    std::string error;
    explicit operator bool() const { return figure.has_value(); }
};

FigureResult make_figure(FigureInput const& input, FigureStyle const& style);

// Whether a text is one line of UTF-8, as make_figure takes labels and titles.
bool is_one_line_of_text(std::string_view text);

// The backends. Each returns true when the stream is still good afterwards.
bool write_figure(std::ostream& stream, FigureFormat format, Figure const& figure);
// The file's bytes in memory.
std::string figure_bytes(FigureFormat format, Figure const& figure);
// To a file, never leaving it half written (see save_text_file), and the
// same staged for putting several files in place together.
SaveResult save_figure(std::string const& path, FigureFormat format, Figure const& figure);
SaveResult stage_figure(std::string const& path, FigureFormat format, Figure const& figure, StagedFile& staged);

// The plain and tapered SVG of a placement in the style of today's files
// (FigureStyle::plain_svg), for callers that have no field.
bool write_plain_svg(std::ostream& stream, PlacementGeometry const& geometry, bool tapered);

}  // namespace corvane::render
