// The PDF backend: the figure's page written here, with cairo's page of the
// colour bar and the axes (the texts as text, in the fonts cairo embeds)
// drawn over it as a form XObject (render/pdf_file.h).
//
// The page draws what cairo's PDF surface drew, path for path and in the
// same order, so that both look the same: a dense placement's lines and
// arrowheads are most of the file, and writing them as integers (hundredths
// of a point, under one scaling) deflated at libdeflate's fastest level
// takes a tenth of the time cairo takes to format its reals and compress
// them. One difference: a dense figure coloured by magnitude paints its
// lines with the magnitude's raster whatever their widths, where cairo's
// drawing does so for lines of one width only.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "export/tapered_width.h"
#include "render/backends.h"
#include "render/cairo_support.h"
#include "render/line_runs.h"
#include "render/pdf_file.h"
#include "render/polyline_thinning.h"
#include "render/taper_outline.h"

namespace corvane::render {

namespace {

using detail::append_pdf_number;
using detail::batch_points;
using detail::ByColour;
using detail::Stretch;

// Path coordinates are integers in these parts of a point.
constexpr double parts_per_point = 100.0;

// libdeflate's level for the magnitude's pictures: a raster of the
// colormap's 256 colours in long runs deflates to two thirds of what the
// fastest level leaves, in twice its time, which is a few hundredths of a
// second for the 2.4 million pixels of a 1600-pixel figure; higher levels
// gain a few per cent more for as much time again.
constexpr int image_level = 4;

class PdfPainter {
public:
    PdfPainter(Figure const& figure, detail::PagePdf& pdf)
        : figure_(figure),
          style_(figure.style()),
          pdf_(pdf),
          scale_(parts_per_point / figure.unit()),
          tolerance_(detail::vector_tolerance * figure.unit()) {}

    // The page's content under cairo's overlay.
    std::string paint() {
        out_ = "q\n";
        background();
        mask();
        out_ += "q ";
        number(1.0 / parts_per_point);
        out_ += " 0 0 ";
        number(1.0 / parts_per_point);
        out_ += " 0 0 cm\n";
        lines();
        arrows();
        out_ += "Q\nQ\n";
        return std::move(out_);
    }

private:
    void number(double value) { append_pdf_number(out_, value); }

    void integer(std::int64_t value) {
        char text[24];
        auto const end = std::to_chars(text, text + sizeof text, value).ptr;
        out_.append(text, end);
    }

    // A picture point in hundredths of a point on the page, y up as the
    // picture's.
    void point(Point2 p) {
        DomainRectangle const& canvas = figure_.canvas();
        integer(std::llround((p.x - canvas.min_corner.x) * scale_));
        out_ += ' ';
        integer(std::llround((p.y - canvas.min_corner.y) * scale_));
    }
    void move_to(Point2 p) {
        point(p);
        out_ += " m\n";
    }
    void line_to(Point2 p) {
        point(p);
        out_ += " l\n";
    }
    void curve_to(Point2 a, Point2 b, Point2 c) {
        point(a);
        out_ += ' ';
        point(b);
        out_ += ' ';
        point(c);
        out_ += " c\n";
    }

    // A length in the picture's units, in the paths' parts of a point.
    double parts(double length) const { return length * scale_; }

    // The fill or stroke colour ("rg" or "RG") with its alpha.
    void colour(Colour c, bool stroke) {
        for (std::uint8_t const channel : {c.r, c.g, c.b}) {
            number(channel / 255.0);
            out_ += ' ';
        }
        out_ += stroke ? "RG" : "rg";
        alpha(c.a);
        out_ += '\n';
    }

    // The alpha of what is painted next; pictures and the raster's paint are
    // opaque, as cairo paints them.
    void alpha(std::uint8_t a) {
        if (a == alpha_) return;
        out_ += " /" + alpha_state(a) + " gs";
        alpha_ = a;
    }

    // One graphics state per alpha, both for strokes and for fills.
    std::string const& alpha_state(std::uint8_t alpha) {
        auto found = alpha_states_.find(alpha);
        if (found != alpha_states_.end()) return found->second;
        std::string body = "<< /Type /ExtGState /CA ";
        append_pdf_number(body, alpha / 255.0);
        body += " /ca ";
        append_pdf_number(body, alpha / 255.0);
        body += " >>";
        return alpha_states_[alpha] = pdf_.add_resource("ExtGState", pdf_.add(std::move(body)));
    }

    // A rectangle in points, for the paper and the land.
    void rectangle(DomainRectangle const& r) {
        DomainRectangle const& canvas = figure_.canvas();
        double const unit = figure_.unit();
        for (double const v :
             {(r.min_corner.x - canvas.min_corner.x) / unit, (r.min_corner.y - canvas.min_corner.y) / unit,
              (r.max_corner.x - r.min_corner.x) / unit, (r.max_corner.y - r.min_corner.y) / unit}) {
            number(v);
            out_ += ' ';
        }
        out_ += "re\n";
    }

    // The magnitude raster as an image XObject, its alpha as a soft mask
    // where some pixels are transparent (the land); the image's object.
    int image(cairo_surface_t* raster) {
        cairo_surface_flush(raster);
        int const columns = cairo_image_surface_get_width(raster);
        int const rows = cairo_image_surface_get_height(raster);
        int const stride = cairo_image_surface_get_stride(raster);
        unsigned char const* data = cairo_image_surface_get_data(raster);
        std::size_t const pixels = static_cast<std::size_t>(columns) * rows;
        std::string rgb(3 * pixels, '\0'), alpha(pixels, '\0');
        char* colour = rgb.data();
        char* opacity = alpha.data();
        bool opaque = true;
        for (int j = 0; j < rows; ++j) {
            auto const* row = reinterpret_cast<std::uint32_t const*>(data + static_cast<std::ptrdiff_t>(j) * stride);
            for (int i = 0; i < columns; ++i) {
                // Alpha is 0 or 255 only, so the premultiplied channels are the colour.
                std::uint32_t const p = row[i];
                *colour++ = static_cast<char>((p >> 16) & 0xff);
                *colour++ = static_cast<char>((p >> 8) & 0xff);
                *colour++ = static_cast<char>(p & 0xff);
                *opacity++ = static_cast<char>(p >> 24);
                opaque = opaque && (p >> 24) == 0xff;
            }
        }
        std::string const size = "/Width " + std::to_string(columns) + " /Height " + std::to_string(rows) +
                                 " /BitsPerComponent 8 /Interpolate true";
        std::string dictionary = "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB";
        if (!opaque) {
            int const mask = pdf_.add_stream("/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray",
                                             alpha, image_level);
            dictionary += " /SMask " + std::to_string(mask) + " 0 R";
        }
        return pdf_.add_stream(dictionary, rgb, image_level);
    }

    // The domain in points: x, y of its lower left corner, width, height.
    std::array<double, 4> domain_in_points() const {
        DomainRectangle const& canvas = figure_.canvas();
        DomainRectangle const& domain = figure_.geometry().domain;
        double const unit = figure_.unit();
        return {(domain.min_corner.x - canvas.min_corner.x) / unit, (domain.min_corner.y - canvas.min_corner.y) / unit,
                (domain.max_corner.x - domain.min_corner.x) / unit, (domain.max_corner.y - domain.min_corner.y) / unit};
    }

    void background() {
        Colour const paper = style_.magnitude_background ? white : style_.background;
        if (!paper.is_none()) {
            colour(paper, false);
            rectangle(figure_.canvas());
            out_ += "f\n";
        }
        if (!style_.magnitude_background) return;
        auto const [columns, rows] = detail::raster_size(figure_);
        detail::Surface const raster = detail::magnitude_raster(figure_, columns, rows);
        std::string const name = pdf_.add_resource("XObject", image(raster.get()));
        // An image fills the unit square, its first row at the top.
        auto const [x, y, width, height] = domain_in_points();
        alpha(255);
        out_ += "q ";
        for (double const v : {width, 0.0, 0.0, height, x, y}) {
            number(v);
            out_ += ' ';
        }
        out_ += "cm /" + name + " Do Q\n";
    }

    // The land as one path, so that neighbouring squares leave no seam.
    void mask() {
        if (figure_.mask().empty()) return;
        colour(style_.mask_colour, false);
        for (DomainRectangle const& square : figure_.mask()) rectangle(square);
        out_ += "f\n";
    }

    void lines() {
        auto const& streamlines = figure_.geometry().streamlines;
        out_ += "1 j ";
        out_ += style_.round_caps ? "1 J " : "0 J ";
        number(parts(style_.line_width * figure_.unit()));
        out_ += " w\n";
        bool const varying = figure_.varying_widths();
        if (style_.colour_by_magnitude && detail::runs_outweigh_raster(figure_)) {
            magnitude_lines();
            return;
        }
        ByColour const by_colour = detail::runs_by_colour(figure_);
        // The taper's widths once for the whole figure; a width quantity's
        // for one streamline at a time.
        std::optional<TaperedWidths> tapered;
        if (style_.taper) tapered.emplace(streamlines, figure_.taper_scale());
        std::vector<double> widths;
        std::size_t widths_of = static_cast<std::size_t>(-1);
        std::vector<Point2> left, right;
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            colour(figure_.colour_of_index(static_cast<int>(c) - 1), !varying);
            std::size_t in_path = 0;
            for (Stretch const& stretch : by_colour[c]) {
                std::vector<Point2> const& points = streamlines[stretch.streamline];
                in_path += stretch.run.last - stretch.run.first + 1;
                if (!varying) {
                    polyline(points, stretch.run.first, stretch.run.last);
                    if (in_path >= batch_points) {
                        out_ += "S\n";
                        in_path = 0;
                    }
                    continue;
                }
                if (!tapered && widths_of != stretch.streamline) {
                    figure_.point_widths(points, widths);
                    widths_of = stretch.streamline;
                }
                std::size_t const count = stretch.run.last - stretch.run.first + 1;
                std::span<double const> const part_widths =
                    (tapered ? tapered->of(stretch.streamline) : std::span<double const>(widths))
                        .subspan(stretch.run.first, count);
                outline_sides(std::span<Point2 const>(points.data() + stretch.run.first, count), part_widths, left,
                              right);
                outline(points[stretch.run.first], points[stretch.run.last], part_widths, left, right);
                if (in_path >= batch_points) {
                    out_ += "f\n";
                    in_path = 0;
                }
            }
            out_ += varying ? "f\n" : "S\n";
        }
    }

    // A dense PDF's lines coloured by magnitude: every line one subpath of a
    // single stroke (or, of varying width, one outline of a fill) whose paint
    // is the magnitude background's raster, so that each point of a line
    // takes the colour of the magnitude under it. Drawn run by run, a
    // placement at 0.1 % changes colour about every quarter of a point, and
    // the file would carry a move and a line (or a whole outline) for each of
    // two million runs.
    void magnitude_lines() {
        auto const& streamlines = figure_.geometry().streamlines;
        bool const varying = figure_.varying_widths();
        auto const [columns, rows] = detail::raster_size(figure_);
        detail::Surface const raster = detail::magnitude_raster(figure_, columns, rows);
        // Half the widest line, and a pixel for the filter's reach.
        auto const [x, y, width, height] = domain_in_points();
        double const widest = style_.taper ? figure_.taper_scale() * corvane::detail::TaperedWidth::thickest
                              : style_.width_by_quantity ? style_.width_range.second * figure_.unit()
                                                         : style_.line_width * figure_.unit();
        double const half_width_in_pixels = 0.5 * widest / figure_.unit() * columns / width;
        detail::spread_into_mask(raster.get(), static_cast<int>(std::ceil(half_width_in_pixels)) + 1);
        std::string const image_name = "Cv0";
        std::string pattern = "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [ 0 0 " +
                              std::to_string(columns) + " " + std::to_string(rows) + " ] /XStep " +
                              std::to_string(4 * columns) + " /YStep " + std::to_string(4 * rows) + " /Matrix [ ";
        // Pattern space is raster pixels, row 0 at the top of the domain.
        for (double const v : {width / columns, 0.0, 0.0, height / rows, x, y}) {
            append_pdf_number(pattern, v, 6);
            pattern += ' ';
        }
        pattern +=
            "] /Resources << /XObject << /" + image_name + " " + std::to_string(image(raster.get())) + " 0 R >> >>";
        int const paint = pdf_.add_stream(pattern, "q " + std::to_string(columns) + " 0 0 " + std::to_string(rows) +
                                                       " 0 0 cm /" + image_name + " Do Q");
        std::string const name = pdf_.add_resource("Pattern", paint);
        alpha(255);
        if (!varying) {
            out_ += "/Pattern CS /" + name + " SCN\n";
            for (std::vector<Point2> const& points : streamlines)
                if (points.size() >= 2) polyline(points, 0, points.size() - 1);
            out_ += "S\n";
            return;
        }
        out_ += "/Pattern cs /" + name + " scn\n";
        std::optional<TaperedWidths> tapered;
        if (style_.taper) tapered.emplace(streamlines, figure_.taper_scale());
        std::vector<double> widths;
        std::vector<Point2> left, right;
        std::size_t in_path = 0;
        for (std::size_t s = 0; s < streamlines.size(); ++s) {
            std::vector<Point2> const& points = streamlines[s];
            if (points.size() < 2) continue;
            if (!tapered) figure_.point_widths(points, widths);
            std::span<double const> const point_widths = tapered ? tapered->of(s) : std::span<double const>(widths);
            outline_sides(points, point_widths, left, right);
            outline(points.front(), points.back(), point_widths, left, right);
            in_path += points.size();
            if (in_path >= batch_points) {
                out_ += "f\n";
                in_path = 0;
            }
        }
        out_ += "f\n";
    }

    void polyline(std::vector<Point2> const& points, std::size_t first, std::size_t last) {
        move_to(points[first]);
        detail::for_each_kept_point(points, first, last, tolerance_, [&](Point2 p) { line_to(p); });
    }

    // Left side forwards, clockwise (with y up) round the end, right side
    // back, clockwise round the start. Each side keeps the points a line
    // would (for_each_kept_point).
    void outline(Point2 start, Point2 end, std::span<double const> widths, std::vector<Point2> const& left,
                 std::vector<Point2> const& right) {
        move_to(left.front());
        detail::for_each_kept_point(left, 0, left.size() - 1, tolerance_, [&](Point2 p) { line_to(p); });
        half_circle(end, left.back(), 0.5 * widths.back());
        kept_.assign(1, right.front());
        detail::for_each_kept_point(right, 0, right.size() - 1, tolerance_, [&](Point2 p) { kept_.push_back(p); });
        for (std::size_t k = kept_.size(); k-- > 0;) line_to(kept_[k]);
        half_circle(start, right.front(), 0.5 * widths.front());
        out_ += "h\n";
    }

    // Clockwise from `from` half way round `centre`: two quarter circles as
    // cubic Béziers, within a few ten-thousandths of the radius of the circle.
    void half_circle(Point2 centre, Point2 from, double radius) {
        double angle = std::atan2(from.y - centre.y, from.x - centre.x);
        double const handle = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0) * radius;
        for (int quarter = 0; quarter < 2; ++quarter) {
            double const next = angle - 0.5 * std::numbers::pi;
            Point2 const a{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
            Point2 const b{centre.x + radius * std::cos(next), centre.y + radius * std::sin(next)};
            // Clockwise, the tangent at angle t is (sin t, -cos t).
            curve_to({a.x + handle * std::sin(angle), a.y - handle * std::cos(angle)},
                     {b.x - handle * std::sin(next), b.y + handle * std::cos(next)}, b);
            angle = next;
        }
    }

    // Grouped by colour like the lines: one fill per colour.
    void arrows() {
        std::array<std::vector<Arrow const*>, 257> by_colour;
        for (Arrow const& arrow : figure_.arrows())
            by_colour[static_cast<std::size_t>(figure_.colour_index_at(arrow.centre) + 1)].push_back(&arrow);
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            colour(figure_.colour_of_index(static_cast<int>(c) - 1), false);
            for (Arrow const* arrow : by_colour[c]) {
                move_to(arrow->tip);
                line_to(arrow->left);
                // The fill closes each triangle.
                line_to(arrow->right);
            }
            out_ += "f\n";
        }
    }

    Figure const& figure_;
    FigureStyle const& style_;
    detail::PagePdf& pdf_;
    double scale_;  // path parts per picture unit
    double tolerance_;
    std::string out_;
    std::vector<Point2> kept_;  // of an outline's right side
    std::uint8_t alpha_ = 255;
    std::map<std::uint8_t, std::string> alpha_states_;
};

}  // namespace

bool detail::write_pdf_figure(std::ostream& stream, Figure const& figure) {
    std::ostringstream overlay;
    if (!write_cairo_overlay_pdf(overlay, figure)) return false;
    PagePdf pdf;
    // Not the file cairo is known to write: cairo draws the whole figure.
    if (!pdf.read(std::move(overlay).str())) return write_cairo_figure(stream, FigureFormat::pdf, figure);
    std::string const content = PdfPainter(figure, pdf).paint();
    bool const written = pdf.write(stream, content);
    stream.flush();
    return written && static_cast<bool>(stream);
}

}  // namespace corvane::render
