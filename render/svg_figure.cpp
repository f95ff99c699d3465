// The SVG backend: a file a person can edit, one element per streamline (a
// group of one per colour when coloured by magnitude) in one group per layer.
//
// Root and flip, unchanged from the plain file: the viewBox is in the
// geometry's coordinates relative to the domain's lower-left corner (for a
// geometry in a field's data coordinates, in those coordinates as they are),
// and each drawing layer is a group that mirrors y (translate(0,M)
// scale(1,-1), M the sum of the domain's lowest and highest y) so that y
// points up inside it. Background, colour bar and text sit outside
// the mirror, upright.

#include <cmath>
#include <ostream>
#include <vector>

#include "export/text_output.h"
#include "render/axes_layout.h"
#include "render/backends.h"
#include "render/line_runs.h"
#include "render/taper_outline.h"

namespace corvane::render {

namespace {

using corvane::detail::TextOutput;
using detail::LineRun;

// A zero that prints as "0", not "-0".
double tidy(double v) { return v == 0.0 ? 0.0 : v; }

std::string colour_text(Colour c) { return c == black ? "black" : hex_text(c); }

// Three bytes make 24 bits, written as four digits of six bits; a short last group is filled with
// zero bits and marked with "=". The single byte "M" (77) gives 19 and 16, so "TQ==".
std::string base64(std::string const& bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // Through unsigned char, since a negative char would be sign-extended and spill into the
        // neighbouring bits.
        unsigned const a = static_cast<unsigned char>(bytes[k]);
        unsigned const b = k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) : 0u;
        unsigned const c = k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0u;
        unsigned const n = (a << 16) | (b << 8) | c;
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        text += k + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += k + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

// Writes the document front to back in one pass. SVG paints in document order, so the order of
// calls in write is also the stacking order, with the mask over the background, the lines over the
// mask and the axes on top. The run, width and side vectors are scratch space that keeps its
// capacity from one streamline to the next.
class SvgWriter {
public:
    // mirror_ is computed from origin_, so origin_ has to stay declared before it. For a domain
    // from y = 2 to 8 with the origin at 0, M is 10: 2 goes to 8 and 8 to 2, so the mirrored
    // domain lands on itself.
    SvgWriter(std::ostream& stream, Figure const& figure)
        : out_(stream),
          figure_(figure),
          style_(figure.style()),
          origin_(position_origin(figure.geometry())),
          mirror_((figure.geometry().domain.min_corner.y - origin_.y) +
                  (figure.geometry().domain.max_corner.y - origin_.y)) {}

    bool write() {
        open_document();
        background();
        if (!figure_.mask().empty()) mask();
        lines();
        if (!figure_.arrows().empty()) arrows();
        if (figure_.colour_bar()) colour_bar();
        if (figure_.axes()) axes();
        out_.text("</svg>\n");
        // The result covers the whole document, as the methods above report no errors of their
        // own.
        return out_.finish();
    }

private:
    // Subtracts the origin but does not mirror, so it belongs inside a group from
    // open_mirrored_group; upright elements take their y from svg_y.
    TextOutput& point(Point2 p) { return out_.number(p.x - origin_.x).text(',').number(p.y - origin_.y); }
    TextOutput& point_after(char command, Point2 p) {
        out_.text(command);
        return point(p);
    }

    void open_document() {
        DomainRectangle const& canvas = figure_.canvas();
        double const width = canvas.max_corner.x - canvas.min_corner.x;
        double const height = canvas.max_corner.y - canvas.min_corner.y;
        out_.text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
        // Width and height are divided by the figure's unit, while the viewBox below stays in
        // geometry coordinates; the viewer scales one to the other.
        out_.text("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").number(width / figure_.unit());
        out_.text("\" height=\"").number(height / figure_.unit());
        out_.text("\" viewBox=\"").number(tidy(canvas.min_corner.x - origin_.x)).text(' ');
        // The canvas's upper edge becomes the viewBox's smallest y. With M = 10 and a canvas from
        // -2 to 13 this is -3, and the height of 15 reaches down to 12, where -2 lands.
        out_.number(tidy(mirror_ - (canvas.max_corner.y - origin_.y))).text(' ');
        out_.number(width).text(' ').number(height).text("\">\n");
    }

    // Leaves the tag open, so that the caller can add its own attributes; it must then write the
    // ">" and, in the end, the "</g>".
    void open_mirrored_group() { out_.text("<g transform=\"translate(0,").number(mirror_).text(") scale(1,-1)\""); }

    void background() {
        DomainRectangle const& canvas = figure_.canvas();
        // A magnitude background gets white paper, which shows wherever the canvas reaches past
        // the domain. Without one, a style colour of none leaves out the rectangle.
        Colour const paper = style_.magnitude_background ? white : style_.background;
        if (!paper.is_none()) {
            out_.text("<rect x=\"").number(tidy(canvas.min_corner.x - origin_.x));
            out_.text("\" y=\"").number(tidy(mirror_ - (canvas.max_corner.y - origin_.y)));
            out_.text("\" width=\"").number(canvas.max_corner.x - canvas.min_corner.x);
            out_.text("\" height=\"").number(canvas.max_corner.y - canvas.min_corner.y);
            out_.text("\" fill=\"").text(colour_text(paper)).text("\"/>\n");
        }
        if (!style_.magnitude_background) return;
        DomainRectangle const& domain = figure_.geometry().domain;
        out_.text("<image x=\"").number(tidy(domain.min_corner.x - origin_.x));
        // No mirroring is needed here: M less the domain's highest y is its lowest y, so both give
        // the same edge.
        out_.text("\" y=\"").number(tidy(domain.min_corner.y - origin_.y));
        out_.text("\" width=\"").number(domain.max_corner.x - domain.min_corner.x);
        out_.text("\" height=\"").number(domain.max_corner.y - domain.min_corner.y);
        // Without preserveAspectRatio="none" a picture whose pixel proportions differ from the
        // domain's would be fitted inside it with gaps.
        out_.text(
            "\" preserveAspectRatio=\"none\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "xlink:href=\"data:image/png;base64,");
        out_.text(base64(detail::magnitude_background_png(figure_))).text("\"/>\n");
    }

    // The land as one path of rectangles, the same orientation each, so that
    // they join without seams.
    void mask() {
        open_mirrored_group();
        out_.text(" fill=\"").text(colour_text(style_.mask_colour)).text("\" stroke=\"none\">\n<path d=\"");
        // From the lower-left corner the path goes right, up and back left by relative steps, and
        // Z closes it down the left side.
        for (DomainRectangle const& square : figure_.mask()) {
            point_after('M', square.min_corner).text('h').number(square.max_corner.x - square.min_corner.x);
            out_.text('v').number(square.max_corner.y - square.min_corner.y);
            out_.text('h').number(square.min_corner.x - square.max_corner.x).text('Z');
        }
        out_.text("\"/>\n</g>\n");
    }

    void lines() {
        open_mirrored_group();
        // The two settings are independent. Varying widths choose filled outlines over stroked
        // polylines, and colouring by magnitude splits a streamline into runs. The group carries
        // the common fill or stroke, which an element's own attribute overrides.
        bool const by_magnitude = style_.colour_by_magnitude;
        bool const varying = figure_.varying_widths();
        if (varying) {
            out_.text(" fill=\"").text(colour_text(style_.colour)).text("\" stroke=\"none\">\n");
        } else {
            out_.text(" fill=\"none\"");
            out_.text(" stroke=\"").text(colour_text(style_.colour)).text('"');
            out_.text(" stroke-width=\"").number(style_.line_width * figure_.unit()).text('"');
            out_.text(" stroke-linejoin=\"round\"");
            if (style_.round_caps) out_.text(" stroke-linecap=\"round\"");
            out_.text(">\n");
        }
        for (std::vector<Point2> const& streamline : figure_.geometry().streamlines) {
            // Stops at the first streamline after the output has failed, as the rest would be
            // computed for nothing.
            if (!out_.good()) break;
            if (varying) {
                if (streamline.size() < 2) continue;
                // outline reads widths_ by the streamline's point index, so it has to be filled
                // for this streamline before the runs are drawn.
                figure_.point_widths(streamline, widths_);
            }
            if (by_magnitude) {
                detail::line_runs(figure_, streamline, runs_);
            } else {
                runs_.clear();
                // One run over the whole line. Its colour index of -1 is not looked up, as both
                // drawing methods ask for a colour only when colouring by magnitude.
                runs_.push_back({0, streamline.empty() ? 0 : streamline.size() - 1, -1});
            }
            if (runs_.empty()) continue;
            bool const grouped = runs_.size() > 1;
            if (grouped) out_.text("<g>\n");
            for (LineRun const& run : runs_) {
                if (varying) outline(streamline, run);
                else polyline(streamline, run);
            }
            if (grouped) out_.text("</g>\n");
        }
        out_.text("</g>\n");
    }

    // Plain lines: today's element, with a stroke of its own only when the
    // colour differs from the layer's.
    void polyline(std::vector<Point2> const& points, LineRun const& run) {
        out_.text("<polyline ");
        if (style_.colour_by_magnitude)
            out_.text("stroke=\"").text(colour_text(figure_.colour_of_index(run.colour_index))).text("\" ");
        out_.text("points=\"");
        // run.last is inclusive. The second test matters for an empty streamline, whose run is 0
        // to 0 although it has no point 0.
        for (std::size_t k = run.first; k <= run.last && k < points.size(); ++k) {
            if (k > run.first) out_.text(' ');
            point(points[k]);
        }
        out_.text("\"/>\n");
    }

    // A tapered run as one filled outline with half circles at its ends.
    void outline(std::vector<Point2> const& points, LineRun const& run) {
        // Both ends belong to the run, so one from 3 to 7 has 5 points.
        std::size_t const count = run.last - run.first + 1;
        std::span<Point2 const> const part(points.data() + run.first, count);
        std::span<double const> const widths(widths_.data() + run.first, count);
        // The path follows the left side forwards, rounds the far end to the right side, comes
        // back along that and rounds the near end to its start.
        outline_sides(part, widths, left_, right_);
        out_.text("<path ");
        if (style_.colour_by_magnitude)
            out_.text("fill=\"").text(colour_text(figure_.colour_of_index(run.colour_index))).text("\" ");
        out_.text("d=\"M");
        // Coordinate pairs after the first one of an M are taken as straight lines, so no L is
        // needed here.
        for (std::size_t k = 0; k < count; ++k) point(left_[k]).text(' ');
        // Clockwise round the end with y up, which is sweep flag 0 here.
        out_.text('A').number(0.5 * widths.back()).text(',').number(0.5 * widths.back()).text(" 0 0 0 ");
        point(right_.back()).text(" L ");
        // The last right point was written as the end of the arc, so the way back starts one
        // before it: with 3 points k takes 1, then 0. Testing before the decrement lets the
        // unsigned index stop at 0.
        for (std::size_t k = count - 1; k-- > 0;) point(right_[k]).text(' ');
        out_.text('A').number(0.5 * widths.front()).text(',').number(0.5 * widths.front()).text(" 0 0 0 ");
        point(left_.front()).text("Z\"/>\n");
    }

    void arrows() {
        open_mirrored_group();
        out_.text(" fill=\"").text(colour_text(style_.colour)).text("\" stroke=\"none\">\n");
        for (Arrow const& arrow : figure_.arrows()) {
            out_.text("<polygon ");
            // A triangle has one colour, taken at the arrow's centre, and its own fill overrides
            // the group's.
            if (style_.colour_by_magnitude)
                out_.text("fill=\"").text(colour_text(figure_.colour_at(arrow.centre))).text("\" ");
            out_.text("points=\"");
            point(arrow.tip).text(' ');
            point(arrow.left).text(' ');
            point(arrow.right).text("\"/>\n");
        }
        out_.text("</g>\n");
    }

    // Upright: y grows downwards here, so a picture y becomes M - y.
    double svg_y(double y) const { return mirror_ - (y - origin_.y); }

    void colour_bar() {
        // write calls this only when the figure has a colour bar, so the dereference holds; axes
        // relies on the same kind of test.
        Figure::ColourBar const& bar = *figure_.colour_bar();
        double const unit = figure_.unit();
        out_.text("<g font-family=\"sans-serif\" font-size=\"").number(bar.text_size).text("\">\n");
        // The gradient runs from the bottom (low end) to the top in steps of
        // eight entries, close enough to the table for the eye.
        if (!bar.constant) {
            // These coordinates are fractions of the filled rectangle, with y = 1 at its bottom,
            // so offset 0 is the low end. The id has to match the url in the rectangle's fill.
            out_.text("<linearGradient id=\"colorbar\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n");
            for (int index = 0; index <= 256; index += 8) {
                // There are 33 stops. The last index, 256, gives the offset 1 but lies past the
                // table's end, so it takes entry 255.
                int const entry = std::min(index, 255);
                out_.text("<stop offset=\"").number(index / 256.0).text("\" stop-color=\"");
                out_.text(hex_text(colormap_entry(style_.colormap, entry))).text("\"/>\n");
            }
            out_.text("</linearGradient>\n");
        }
        // A rectangle hangs from its upper edge in upright coordinates, hence the bar's highest y.
        out_.text("<rect x=\"")
            .number(bar.bar.min_corner.x - origin_.x)
            .text("\" y=\"")
            .number(svg_y(bar.bar.max_corner.y));
        out_.text("\" width=\"").number(bar.bar.max_corner.x - bar.bar.min_corner.x);
        out_.text("\" height=\"").number(bar.bar.max_corner.y - bar.bar.min_corner.y);
        // A constant bar has no gradient written above, so it is filled with the colormap's first
        // entry instead.
        out_.text("\" fill=\"").text(bar.constant ? hex_text(colormap_entry(style_.colormap, 0)) : "url(#colorbar)");
        out_.text("\" stroke=\"black\" stroke-width=\"").number(0.5 * unit).text("\"/>\n");
        double const x = bar.bar.max_corner.x - origin_.x;
        for (Figure::ColourBar::Label const& label : bar.labels) {
            out_.text("<line x1=\"")
                .number(x)
                .text("\" y1=\"")
                .number(svg_y(label.y))
                .text("\" x2=\"")
                .number(x + 4.0 * unit);
            out_.text("\" y2=\"")
                .number(svg_y(label.y))
                .text("\" stroke=\"black\" stroke-width=\"")
                .number(0.5 * unit)
                .text("\"/>\n");
            // y is the tick's height, and the dy of 0.35em lowers the baseline so that the digits
            // sit roughly centred on the tick.
            out_.text("<text x=\"").number(x + 6.0 * unit).text("\" y=\"").number(svg_y(label.y));
            out_.text("\" dy=\"0.35em\">").text(label.text).text("</text>\n");
        }
        out_.text("</g>\n");
        // Follows the closing tag because texts opens a group with its own font and gives a size
        // to every text.
        if (!bar.texts.empty()) texts(bar.texts);
    }

    // Frame and ticks in the mirrored layer, the texts upright with their
    // baselines at the model's points.
    void axes() {
        Figure::Axes const& axes = *figure_.axes();
        DomainRectangle const& frame = axes.frame;
        open_mirrored_group();
        out_.text(" fill=\"none\" stroke=\"black\" stroke-width=\"").number(axes.line_width).text("\">\n");
        out_.text("<rect x=\"").number(tidy(frame.min_corner.x - origin_.x));
        out_.text("\" y=\"").number(tidy(frame.min_corner.y - origin_.y));
        out_.text("\" width=\"").number(frame.max_corner.x - frame.min_corner.x);
        out_.text("\" height=\"").number(frame.max_corner.y - frame.min_corner.y).text("\"/>\n<path d=\"");
        // y points up in this group, so a negative v runs down from the frame's lower edge and,
        // below, a negative h runs left from its left edge: the ticks point outwards.
        for (double const x : axes.x_ticks)
            point_after('M', {x, frame.min_corner.y}).text('v').number(-axes.tick_length);
        for (double const y : axes.y_ticks)
            point_after('M', {frame.min_corner.x, y}).text('h').number(-axes.tick_length);
        out_.text("\"/>\n</g>\n");
        // Written after the mirrored group is closed, as letters inside it would come out upside
        // down.
        texts(axes.texts);
    }

    void texts(std::vector<Figure::Text> const& texts) {
        out_.text("<g font-family=\"").text(detail::font_family).text("\" fill=\"black\">\n");
        for (Figure::Text const& text : texts) {
            double const x = text.at.x - origin_.x, y = svg_y(text.at.y);
            out_.text("<text x=\"").number(x).text("\" y=\"").number(y);
            out_.text("\" font-size=\"").number(text.size).text('"');
            // 0.5 and 1.0 are exact in binary, so comparing with == works for values set to them.
            // Any other alignment gets no attribute and starts at the point, SVG's default.
            if (text.align == 0.5) out_.text(" text-anchor=\"middle\"");
            if (text.align == 1.0) out_.text(" text-anchor=\"end\"");
            // The turn is about the text's own point, so its anchor stays in place; -90 is
            // anticlockwise on the page and makes the text read from bottom to top.
            if (text.upwards) out_.text(" transform=\"rotate(-90,").number(x).text(',').number(y).text(")\"");
            out_.text('>');
            escaped(text.text);
            out_.text("</text>\n");
        }
        out_.text("</g>\n");
    }

    // Enough for text between tags. Quotes pass unchanged, so it does not suit attribute values.
    // Going character by character, it does not escape the ampersands it writes itself.
    void escaped(std::string const& text) {
        for (char const c : text) {
            if (c == '<') out_.text("&lt;");
            else if (c == '>') out_.text("&gt;");
            else if (c == '&') out_.text("&amp;");
            else out_.text(c);
        }
    }

    TextOutput out_;
    // The figure and its style are held by reference, so the figure has to outlive the writer.
    Figure const& figure_;
    FigureStyle const& style_;
    Point2 origin_;  // SVG coordinates are picture coordinates less this
    double mirror_;
    std::vector<LineRun> runs_;
    std::vector<double> widths_;
    std::vector<Point2> left_, right_;
};

}  // namespace

// The writer is a temporary, so its references do not outlast this call.
bool detail::write_svg_figure(std::ostream& stream, Figure const& figure) { return SvgWriter(stream, figure).write(); }

}  // namespace corvane::render
