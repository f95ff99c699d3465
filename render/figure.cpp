/*
 * Turns a placement's geometry and a style into a Figure, and passes finished figures to the
 * format writers. make_figure checks the input first and then builds in a fixed order: the unit,
 * the fitted widths, the land, the quantities and their range, the colour bar, the canvas and its
 * pixels, and last the arrows, since each step reads results of earlier ones. The const lookups of
 * width and colour work on what that build stored, taking picture points through to_field_ to the
 * field's domain. The geometry is only viewed, so its owner must outlive the Figure.
 */
#include "render/figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "export/tapered_width.h"
#include "field/domain_units.h"
#include "render/axes_layout.h"
#include "render/backends.h"
#include "render/taper_outline.h"
#include "render/ticks.h"

namespace corvane::render {

// Starts from the defaults and overrides only what differs, so a new style field whose default
// changes the drawing has to be switched off here too, or the plain SVG's bytes change.
FigureStyle FigureStyle::plain_svg() {
    FigureStyle style;
    style.margin = 0.0;
    style.background = no_colour;
    style.round_caps = false;
    // Without a mask colour make_figure never collects the land's squares, even when a field is
    // given.
    style.mask_colour = no_colour;
    return style;
}

namespace {

// The colour bar's panel, in figure units: a gap after the margin, the bar,
// its ticks and room for labels of about six characters.
constexpr double bar_gap = 10.0;
constexpr double bar_width = 14.0;
constexpr double tick_length = 4.0;
constexpr double label_size = 10.0;
// Holds for labels of label_size; make_figure scales it by the actual text size when the axes set
// a larger or smaller one.
constexpr double label_room = 60.0;

std::string label_text(double value) {
    // Three significant digits with sign and exponent, such as -1.23e+308, take 10 characters, so
    // 32 bytes hold any double.
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// One line of UTF-8 text: what every backend can show as it is.
bool one_line_of_utf8(std::string_view text) {
    // Steps from one sequence to the next rather than byte by byte; an empty text never enters the
    // loop and passes.
    for (std::size_t k = 0; k < text.size();) {
        auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        unsigned const lead = byte(k);
        // Control characters are refused here, which covers line feed, carriage return and tab,
        // and with them a second line.
        if (lead < 0x20 || lead == 0x7f) return false;
        // The lead byte's high bits give the sequence's length. A continuation byte (0x80 to 0xbf)
        // in this place matches no pattern and gets 0, which the next check refuses.
        std::size_t const length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        // The length test comes before the continuation bytes are read, so a sequence cut off by
        // the end of the text never indexes past it.
        if (length == 0 || k + length > text.size()) return false;
        // Strips the length marker from the lead byte and then appends six bits per continuation
        // byte: 0xc3 0xa9 gives 3, then 3 * 64 + 0x29 = 0xe9.
        unsigned code = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t i = k + 1; i < k + length; ++i) {
            if ((byte(i) & 0xc0) != 0x80) return false;
            code = (code << 6) | (byte(i) & 0x3f);
        }
        // Overlong forms, surrogates and beyond Unicode's end are not text.
        unsigned const least[] = {0, 0, 0x80, 0x800, 0x10000};
        // `least` is indexed by the sequence's length: 0xc0 0x80 decodes to 0, below the 0x80 that
        // two bytes must reach, and is refused as overlong.
        if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return false;
        k += length;
    }
    return true;
}

// The land's squares in picture coordinates: each masked node's square of
// half a cell each way, clipped to the domain, a row's neighbours merged.
std::vector<DomainRectangle> mask_squares(RegularGridField const& field, PictureToField const& to_field) {
    std::vector<DomainRectangle> squares;
    std::int32_t const nx = field.x_samples(), ny = field.y_samples();
    // Nodes lie on the domain's edges, so there is one cell fewer than nodes; both axes need at
    // least two samples.
    double const cell_x = field.width() / (nx - 1), cell_y = field.height() / (ny - 1);
    auto const picture = [&](double fx, double fy) {
        // The inverse of PictureToField's mapping, so both scales must be nonzero.
        return Point2{(fx - to_field.offset_x) / to_field.scale_x, (fy - to_field.offset_y) / to_field.scale_y};
    };
    auto const masked = [&](std::int32_t i, std::int32_t j) {
        Vector2 const v = field.sample(i, j);
        // One non-finite component is enough to mask the node.
        return !std::isfinite(v.x) || !std::isfinite(v.y);
    };
    for (std::int32_t j = 0; j < ny; ++j) {
        // The outer rows get half a square, as the other half would lie outside the domain.
        double const bottom = std::max(0.0, j - 0.5) * cell_y, top = std::min(ny - 1.0, j + 0.5) * cell_y;
        for (std::int32_t i = 0; i < nx; ++i) {
            if (!masked(i, j)) continue;
            std::int32_t last = i;
            while (last + 1 < nx && masked(last + 1, j)) ++last;
            // With cells 128 wide and nodes 1 and 2 masked in a row of five, the rectangle runs
            // from 0.5 * 128 = 64 to 2.5 * 128 = 320.
            double const left = std::max(0.0, i - 0.5) * cell_x, right = std::min(nx - 1.0, last + 0.5) * cell_x;
            Point2 const a = picture(left, bottom), b = picture(right, top);
            // A negative scale in to_field swaps the corners, so they are sorted again to keep
            // min_corner below max_corner.
            squares.push_back({{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}});
            // The loop's own increment then moves past the run, so no node is drawn twice.
            i = last;
        }
    }
    return squares;
}

// The colour bar beside a domain, its left edge at `left`: ticks at round
// values of low .. high, an offset above it where they have one, and its
// label right of the tick labels.
Figure::ColourBar colour_bar_of(DomainRectangle const& domain, double left, double unit, double text_size, double low,
                                double high, std::string const& label) {
    double const height = domain.max_corner.y - domain.min_corner.y;
    Figure::ColourBar bar;
    bar.bar = {{left, domain.min_corner.y}, {left + bar_width * unit, domain.max_corner.y}};
    bar.text_size = text_size * unit;
    // Written as a negation so that a NaN end counts as constant too.
    bar.constant = !(high > low);
    // Divides by high - low, so it may be called only in the branch where the bar is not constant.
    auto const at = [&](double value) { return domain.min_corner.y + (value - low) / (high - low) * height; };
    if (bar.constant) {
        bar.labels.push_back({high, domain.min_corner.y + 0.5 * height, label_text(high)});
    } else {
        // Round values, as many as fit at two labels' height apart.
        int const intervals = std::clamp(static_cast<int>(height / unit / (2.0 * text_size)), 1, 9);
        // A bar 100 figure units high with text of size 10 asks for 100 / 20 = 5 intervals; one
        // 512 high would give 25 and is held at 9.
        Ticks ticks = locate_ticks(low, high, intervals);
        for (std::size_t k = 0; k < ticks.values.size(); ++k)
            bar.labels.push_back({ticks.values[k], at(ticks.values[k]), std::move(ticks.labels[k])});
        // A range too narrow for round steps keeps its ends.
        if (ticks.values.empty())
            for (double const value : {low, high}) bar.labels.push_back({value, at(value), label_text(value)});
        // The offset goes into `texts` before the bar's own label: make_figure looks for the label
        // at the back and tells the two apart by `upwards`.
        if (!ticks.offset.empty())
            bar.texts.push_back({std::move(ticks.offset),
                                 {left, domain.max_corner.y + 0.5 * bar.text_size},
                                 bar.text_size,
                                 0.0,
                                 false});
    }
    if (!label.empty()) {
        // Right of the widest tick label, by DejaVu Sans's digit advance
        // (0.64 of the size), its tops towards the labels.
        std::size_t widest = 0;
        for (Figure::ColourBar::Label const& tick : bar.labels) widest = std::max(widest, tick.text.size());
        // With unit 1, text size 10 and a widest label of 4 bytes, the baseline is 6 + (2.56 +
        // 1.2) * 10 = 43.6 right of the bar.
        double const x = bar.bar.max_corner.x + (tick_length + 2.0) * unit +
                         (0.64 * static_cast<double>(widest) + 1.2) * bar.text_size;
        bar.texts.push_back({label, {x, domain.min_corner.y + 0.5 * height}, bar.text_size, 0.5, true});
    }
    return bar;
}

// The bounds of FigureStyle::fit_to_spacing on the widths, `distance` in
// figure units; the arrowheads' bounds are arrow_rule's.
void fit_widths_to_spacing(FigureStyle& style, double distance) {
    // A zero, negative, infinite or NaN distance gives no bound, and the style keeps its widths.
    if (!(distance > 0.0) || !std::isfinite(distance)) return;
    if (!style.line_width_given) style.line_width = std::min(style.line_width, 0.2 * distance);
    // The tapered widths scale with line_width / 0.5.
    double const thickest = corvane::detail::TaperedWidth::thickest * style.line_width / 0.5;
    // This bound holds even for a width that was asked for. With a thickest taper of 1.9 and
    // distance 2, the line width is first cut from 0.5 to 0.4, which tapers up to 1.52; scaling by
    // 0.8 / 1.52 brings it to about 0.21 and the thickest part to 0.8.
    if (style.taper && thickest > 0.4 * distance) style.line_width *= 0.4 * distance / thickest;
}

}  // namespace

// Gives callers the very test make_figure applies, so they can check a label before building; an
// empty text passes.
bool is_one_line_of_text(std::string_view text) { return one_line_of_utf8(text); }

void Figure::point_widths(std::vector<Point2> const& points, std::vector<double>& widths) const {
    // Emptied first, because an empty result is how the caller learns that the line has one width,
    // and the vector may be reused between streamlines.
    widths.clear();
    if (style_.taper) {
        widths = tapered_point_widths(points.size(), taper_scale());
        return;
    }
    if (!style_.width_by_quantity) return;
    // make_figure sets width_quantity_ whenever width_by_quantity is on, so the pointer is not
    // null here.
    double const low = width_quantity_->minimum(), high = width_quantity_->maximum();
    double const thin = style_.width_range.first * unit_, thick = style_.width_range.second * unit_;
    widths.reserve(points.size());
    for (Point2 const p : points) {
        double const value = width_quantity_->at(to_field_(p));
        // Masked points, points outside the domain and an empty range all take the thin end.
        // Otherwise, with values from 0 to 4 and widths from 0.25 to 2, a value of 1 gives t =
        // 0.25 and 0.25 + 0.25 * 1.75 = 0.6875 figure units.
        double const t = std::isnan(value) || !(high > low) ? 0.0 : std::clamp((value - low) / (high - low), 0.0, 1.0);
        widths.push_back(thin + t * (thick - thin));
    }
}

double Figure::magnitude_at(Point2 p) const {
    // magnitude_ is built only for coloured lines, the background or the bar; a figure that merely
    // sizes its lines by a quantity answers NaN here.
    if (!magnitude_) return std::nan("");
    return magnitude_->at(to_field_(p));
}

double Figure::colormap_position(double magnitude) const {
    if (std::isnan(magnitude)) return magnitude;
    // An empty range maps everything to its low end.
    if (!(range_high_ > range_low_)) return 0.0;
    // Not clamped: with a given range of 2 to 6, a magnitude of 5 maps to 0.75 and one of 7 to
    // 1.25.
    return (magnitude - range_low_) / (range_high_ - range_low_);
}

int Figure::colour_index_at(Point2 p) const {
    if (!style_.colour_by_magnitude) return -1;
    double const t = colormap_position(magnitude_at(p));
    // NaN is caught before colormap_index, so lines over land fall back to the style's plain
    // colour through index -1.
    return std::isnan(t) ? -1 : colormap_index(t);
}

Colour Figure::colour_at(Point2 p) const { return colour_of_index(colour_index_at(p)); }

FigureResult make_figure(FigureInput const& input, FigureStyle const& style) {
    // Each refusal returns with `figure` unset and one line in `error`; a caller tests the result
    // as a bool.
    FigureResult result;
    DomainRectangle const& domain = input.geometry.domain;
    double const width = domain.max_corner.x - domain.min_corner.x;
    double const height = domain.max_corner.y - domain.min_corner.y;
    // The comparisons are negated as a whole so that NaN extents fail as well.
    if (!(width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height))) {
        result.error = "the picture's domain is empty";
        return result;
    }
    // The dereferences of input.field for the magnitude and width quantities below rely on this
    // check.
    if (style.needs_field() && input.field == nullptr) {
        result.error = "colouring by magnitude needs the field";
        return result;
    }
    // Equal ends are refused here, although a range taken from the field may be empty; NaN ends
    // fail too.
    if (style.range && !(style.range->first < style.range->second)) {
        result.error = "the magnitude range must have its low end below its high end";
        return result;
    }
    // A margin of 0 is accepted, as the plain SVG needs it; a line width of 0 is not.
    if (!(style.width >= 1) || !(style.line_width > 0.0) || !(style.margin >= 0.0)) {
        result.error = "the width, line width and margin must be positive";
        return result;
    }
    if (style.width_by_quantity &&
        (style.taper || !(style.width_range.first > 0.0 && style.width_range.first <= style.width_range.second))) {
        result.error = style.taper ? "widths that follow a quantity and the taper do not go together"
                                   : "the width range must be two positive widths, the first not above the second";
        return result;
    }
    // Without a field the node count is 0, so non-empty value vectors are refused too. The sizes
    // must match because values are paired with nodes by position.
    if (std::size_t const nodes = input.field ? input.field->samples().size() : 0;
        (input.colour_values && input.colour_values->size() != nodes) ||
        (input.width_values && input.width_values->size() != nodes)) {
        result.error = "a quantity to colour or size the lines by is not on the field's nodes";
        return result;
    }
    if (!one_line_of_utf8(style.colorbar_label)) {
        result.error = "the colour bar's label must be one line of UTF-8 text";
        return result;
    }

    for (auto const& [text, what] :
         {std::pair{&style.axes.x_label, "x label"}, std::pair{&style.axes.y_label, "y label"},
          std::pair{&style.axes.title, "title"}}) {
        // Axis texts are checked only when the axes are drawn, unlike the colour bar's label
        // above, which is checked in any case.
        if (style.axes.shown && !one_line_of_utf8(*text)) {
            result.error = std::string("the ") + what + " must be one line of UTF-8 text";
            return result;
        }
    }

    Figure figure;
    figure.geometry_ = input.geometry;
    figure.style_ = style;
    // A domain of 1024 by 256 gets a unit of 2 when the long side is 512 figure units.
    figure.unit_ = std::max(width, height) / domain_long_side;
    // Fits the figure's own copy of the style; from here on the line width must be read from
    // figure.style_, since `style` still holds the width asked for.
    if (style.fit_to_spacing) fit_widths_to_spacing(figure.style_, input.separating_distance / figure.unit_);
    figure.to_field_ = input.to_field;
    if (input.field && !style.mask_colour.is_none()) figure.mask_ = mask_squares(*input.field, input.to_field);
    if (style.width_by_quantity)
        figure.width_quantity_ = input.width_values
                                     ? std::make_shared<FieldMagnitude const>(*input.field, *input.width_values)
                                     : std::make_shared<FieldMagnitude const>(*input.field);
    if (style.colour_by_magnitude || style.magnitude_background || style.colorbar) {
        figure.magnitude_ = input.colour_values
                                ? std::make_shared<FieldMagnitude const>(*input.field, *input.colour_values)
                                : std::make_shared<FieldMagnitude const>(*input.field);
        if (style.range) {
            figure.range_low_ = style.range->first;
            figure.range_high_ = style.range->second;
        } else if (!std::isnan(figure.magnitude_->minimum())) {
            // When all nodes are masked this branch is skipped and the range stays at its default
            // of 0 to 1, which keeps the bar drawable.
            double const low = figure.magnitude_->minimum();
            double const high = figure.magnitude_->maximum();
            // A constant magnitude, up to rounding, is an empty range: one
            // colour, the colormap's low end, and one label.
            figure.range_low_ = within_rounding(low, high) ? high : low;
            figure.range_high_ = high;
        }
    }

    double const unit = figure.unit_;
    double const margin = style.margin * unit;
    // With axes the colour bar's labels match the tick labels, and their room
    // grows with them.
    double const bar_label_size = style.axes.shown ? detail::axes_text_size() : label_size;
    std::optional<Figure::ColourBar> bar;
    double panel = 0.0, bar_top = 0.0;
    if (style.colorbar) {
        double const left = domain.max_corner.x + margin + bar_gap * unit;
        bar = colour_bar_of(domain, left, unit, bar_label_size, figure.range_low_, figure.range_high_,
                            style.colorbar_label);
        // Room for labels of about six characters, or for the bar's label
        // where that reaches further.
        double const labels = (bar_gap + bar_width + tick_length + label_room * bar_label_size / label_size) * unit;
        // Relies on the bar's upright label being the last text. The 0.3 of its size leaves room
        // for descenders right of the baseline, and the margin is taken off because the canvas
        // adds it separately.
        double const titled = bar->texts.empty() || !bar->texts.back().upwards
                                  ? 0.0
                                  : bar->texts.back().at.x + 0.3 * bar->text_size - domain.max_corner.x - margin;
        panel = std::max(labels, titled);
        // The ticks' offset above the bar: its line of text, past the paper.
        for (Figure::Text const& text : bar->texts)
            if (!text.upwards) bar_top = text.at.y + text.size - domain.max_corner.y;
    }
    if (style.axes.shown) {
        detail::AxesLayout layout = detail::lay_out_axes(domain, style.axes, unit);
        double const left = margin + layout.left, right = margin + layout.right;
        double const bottom = margin + layout.bottom, top = margin + std::max(layout.top, bar_top);
        figure.canvas_ = {
            {domain.min_corner.x - left, domain.min_corner.y - bottom},
            {std::max(domain.max_corner.x + right, domain.max_corner.x + margin + panel), domain.max_corner.y + top}};
        // Leaves the colour bar's panel out, so that a bar widens the image and does not shrink
        // the plot.
        figure.pixels_per_unit_ = style.width / std::max(width + left + right, height + bottom + top);
        figure.axes_ = std::move(layout.axes);
    } else {
        figure.canvas_ = {{domain.min_corner.x - margin, domain.min_corner.y - margin},
                          {domain.max_corner.x + margin + panel, domain.max_corner.y + margin + bar_top}};
        // A 512 by 512 domain with margin 10 and width 1600 gets 1600 / 532, about 3.01 pixels per
        // unit; a panel of 88 then makes the image 1865 by 1600.
        figure.pixels_per_unit_ = style.width / std::max(width + 2.0 * margin, height + 2.0 * margin + bar_top);
    }
    auto const pixels = [&](double extent) {
        return std::max(1, static_cast<int>(std::lround(extent * figure.pixels_per_unit_)));
    };
    figure.pixel_width_ = pixels(figure.canvas_.max_corner.x - figure.canvas_.min_corner.x);
    figure.pixel_height_ = pixels(figure.canvas_.max_corner.y - figure.canvas_.min_corner.y);
    if (style.axes.shown || bar_top > 0.0) {
        // The canvas made whole pixels, by at most half a pixel of margin
        // right and below, so that the paper reaches the PNG's last column
        // and row.
        figure.canvas_.max_corner.x = figure.canvas_.min_corner.x + figure.pixel_width_ / figure.pixels_per_unit_;
        // With y pointing up, the lower edge is the one moved; the upper left corner stays fixed.
        figure.canvas_.min_corner.y = figure.canvas_.max_corner.y - figure.pixel_height_ / figure.pixels_per_unit_;
    }
    // Cairo's image surfaces end there.
    constexpr int largest_side = 32767;
    if (figure.pixel_width_ > largest_side || figure.pixel_height_ > largest_side) {
        result.error = "the picture would be " + std::to_string(figure.pixel_width_) + " by " +
                       std::to_string(figure.pixel_height_) + " pixels; at most " + std::to_string(largest_side) +
                       " on a side";
        return result;
    }

    if (style.arrows) {
        // The arrowheads are sized from the thickest line that can occur: the taper's peak, the
        // upper end of the width range, or the fitted line width.
        double const widest = style.taper               ? figure.taper_scale() * corvane::detail::TaperedWidth::thickest
                              : style.width_by_quantity ? style.width_range.second * unit
                                                        : figure.style_.line_width * unit;
        double const spacing =
            style.arrow_spacing > 0.0 ? style.arrow_spacing : default_arrow_spacing(input.separating_distance, unit);
        ArrowRule const rule = arrow_rule(input.separating_distance, widest, domain, spacing, style.fit_to_spacing);
        figure.arrows_ = place_arrows(input.geometry.streamlines, rule);
    }

    if (bar) figure.colour_bar_ = std::move(bar);
    result.figure = std::move(figure);
    return result;
}

// SVG and PDF have writers of their own; PNG and EPS both go through cairo.
bool write_figure(std::ostream& stream, FigureFormat format, Figure const& figure) {
    if (format == FigureFormat::svg) return detail::write_svg_figure(stream, figure);
    if (format == FigureFormat::pdf) return detail::write_pdf_figure(stream, figure);
    return detail::write_cairo_figure(stream, format, figure);
}

std::string figure_bytes(FigureFormat format, Figure const& figure) {
    std::ostringstream out;
    write_figure(out, format, figure);
    // Calling str() on an rvalue lets the stream give up its buffer without a copy from C++20 on.
    return std::move(out).str();
}

SaveResult save_figure(std::string const& path, FigureFormat format, Figure const& figure) {
    // The writer's result goes back to save_text_file, which decides from it what becomes of the
    // file.
    return save_text_file(path, [&](std::ostream& stream) { return write_figure(stream, format, figure); });
}

SaveResult stage_figure(std::string const& path, FigureFormat format, Figure const& figure, StagedFile& staged) {
    return stage_text_file(
        path, [&](std::ostream& stream) { return write_figure(stream, format, figure); }, staged);
}

bool write_plain_svg(std::ostream& stream, PlacementGeometry const& geometry, bool tapered) {
    FigureStyle style = FigureStyle::plain_svg();
    style.taper = tapered;
    // Round ends, as the tapered file's segments always had.
    style.round_caps = tapered;
    FigureInput input;
    input.geometry = geometry;
    // No field is passed, which works because the plain style asks for no magnitude. A refused
    // geometry, such as an empty domain, returns false before anything reaches the stream.
    FigureResult const built = make_figure(input, style);
    if (!built) return false;
    return detail::write_svg_figure(stream, *built.figure);
}

}  // namespace corvane::render
