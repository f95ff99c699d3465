// The PNG, PDF and EPS backends: the same drawing on a cairo image surface,
// PDF surface or PostScript surface in its EPS form. Cairo's user space is the geometry's coordinates with y up, so
// every size of the figure model is used as it is.
//
// Lines are gathered by colour and each colour is stroked (or, tapered,
// filled) as one path: far fewer calls than one per streamline, and where
// lines of one colour touch, their antialiased edges merge instead of
// darkening each other.
//
// One file: the painter is one class over one cairo context, and the two
// surfaces it paints on are a few lines each.

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "export/tapered_width.h"
#include "render/backends.h"
#include "render/cairo_support.h"
#include "render/line_raster.h"
#include "render/line_runs.h"
#include "render/png_encoder.h"
#include "render/polyline_thinning.h"
#include "render/taper_outline.h"

namespace corvane::render {

namespace {

using detail::batch_points;
using detail::ByColour;
using detail::Context;
using detail::LineRun;
using detail::Stretch;
using detail::Surface;
using detail::vector_tolerance;

// The widest half width (pixels) that LineRaster draws; wider lines go
// through cairo. A dense placement's lines are a pixel or two wide.
constexpr double raster_radius = 4.0;

cairo_status_t write_to_stream(void* closure, unsigned char const* data, unsigned int length) {
    auto& stream = *static_cast<std::ostream*>(closure);
    stream.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(length));
    return stream ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void set_colour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

class CairoPainter {
public:
    // `tolerance`: how far (picture units) a left-out point may lie from the
    // line drawn; 0 draws every point.
    // `image`: the image surface under `cr`, whose lines are drawn by
    // LineRaster; null for a PDF or EPS.
    // `pdf`: a PDF page, whose lines coloured by magnitude are painted with
    // the magnitude's raster.
    CairoPainter(cairo_t* cr, Figure const& figure, double scale, double tolerance, cairo_surface_t* image = nullptr,
                 bool pdf = false)
        : cr_(cr),
          figure_(figure),
          style_(figure.style()),
          scale_(scale),
          tolerance_(tolerance),
          image_(image),
          pdf_(pdf) {}

    void paint() {
        set_picture_matrix();
        background();
        mask();
        lines();
        arrows();
        paint_overlay();
    }

    // What lies over the lines: the colour bar and the axes, with their texts.
    void paint_overlay() {
        set_picture_matrix();
        colour_bar();
        if (figure_.axes()) detail::paint_axes(cr_, figure_, scale_);
    }

private:
    void set_picture_matrix() {
        DomainRectangle const& canvas = figure_.canvas();
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, scale_, 0.0, 0.0, -scale_, -canvas.min_corner.x * scale_,
                          canvas.max_corner.y * scale_);
        cairo_set_matrix(cr_, &matrix);
    }

    void rectangle(DomainRectangle const& r) {
        cairo_rectangle(cr_, r.min_corner.x, r.min_corner.y, r.max_corner.x - r.min_corner.x,
                        r.max_corner.y - r.min_corner.y);
    }

    void background() {
        Colour const paper = style_.magnitude_background ? white : style_.background;
        if (!paper.is_none()) {
            set_colour(cr_, paper);
            rectangle(figure_.canvas());
            cairo_fill(cr_);
        }
        if (!style_.magnitude_background) return;
        DomainRectangle const& domain = figure_.geometry().domain;
        double const width = domain.max_corner.x - domain.min_corner.x;
        double const height = domain.max_corner.y - domain.min_corner.y;
        auto const [columns, rows] = detail::raster_size(figure_);
        detail::Surface const raster = detail::magnitude_raster(figure_, columns, rows);
        cairo_save(cr_);
        // Raster row 0 is the top of the domain.
        cairo_translate(cr_, domain.min_corner.x, domain.max_corner.y);
        cairo_scale(cr_, width / columns, -height / rows);
        cairo_set_source_surface(cr_, raster.get(), 0.0, 0.0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0.0, 0.0, columns, rows);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    // The land as one path, so that neighbouring squares leave no seam.
    void mask() {
        if (figure_.mask().empty()) return;
        set_colour(cr_, style_.mask_colour);
        for (DomainRectangle const& square : figure_.mask()) rectangle(square);
        cairo_fill(cr_);
    }

    void lines() {
        ByColour const by_colour = detail::runs_by_colour(figure_);
        // Square ends, thick lines and widths by a quantity are cairo's to draw: the raster visits
        // every pixel round each segment, which pays for thin lines only.
        double const widest = style_.taper ? figure_.taper_scale() * corvane::detail::TaperedWidth::thickest
                                           : style_.line_width * figure_.unit();
        if (image_ && style_.round_caps && !style_.width_by_quantity && 0.5 * widest * scale_ <= raster_radius)
            raster_lines(by_colour);
        else path_lines(by_colour);
    }

    // Into the image's pixels, one colour at a time, through the widths'
    // halves in pixels.
    void raster_lines(ByColour const& by_colour) {
        auto const& streamlines = figure_.geometry().streamlines;
        cairo_surface_flush(image_);
        detail::LineRaster raster(cairo_image_surface_get_data(image_), cairo_image_surface_get_width(image_),
                                  cairo_image_surface_get_height(image_), cairo_image_surface_get_stride(image_));
        double const radius = 0.5 * style_.line_width * figure_.unit() * scale_;
        std::optional<TaperedWidths> tapered;
        if (style_.taper) tapered.emplace(streamlines, figure_.taper_scale());
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            for (Stretch const& stretch : by_colour[c]) {
                std::vector<Point2> const& points = streamlines[stretch.streamline];
                std::span<double const> const widths =
                    tapered ? tapered->of(stretch.streamline) : std::span<double const>();
                auto const radius_at = [&](std::size_t k) { return style_.taper ? 0.5 * widths[k] * scale_ : radius; };
                Point2 from = device(points[stretch.run.first]);
                for (std::size_t k = stretch.run.first + 1; k <= stretch.run.last; ++k) {
                    Point2 const to = device(points[k]);
                    raster.add_segment(from, to, radius_at(k - 1), radius_at(k));
                    from = to;
                }
            }
            raster.paint(figure_.colour_of_index(static_cast<int>(c) - 1));
        }
        cairo_surface_mark_dirty(image_);
    }

    void path_lines(ByColour const& by_colour) {
        auto const& streamlines = figure_.geometry().streamlines;
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, style_.round_caps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr_, style_.line_width * figure_.unit());
        bool const varying = figure_.varying_widths();
        // The taper's widths once for the whole figure; a width quantity's
        // for one streamline at a time.
        std::optional<TaperedWidths> tapered;
        if (style_.taper) tapered.emplace(streamlines, figure_.taper_scale());
        std::vector<double> widths;
        std::size_t widths_of = static_cast<std::size_t>(-1);
        std::vector<Point2> left, right;

        if (pdf_ && style_.colour_by_magnitude && !varying && detail::runs_outweigh_raster(figure_)) {
            magnitude_lines();
            return;
        }
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            set_colour(cr_, figure_.colour_of_index(static_cast<int>(c) - 1));
            std::size_t in_path = 0;
            for (Stretch const& stretch : by_colour[c]) {
                std::vector<Point2> const& points = streamlines[stretch.streamline];
                in_path += stretch.run.last - stretch.run.first + 1;
                if (!varying) {
                    polyline(points, stretch.run.first, stretch.run.last);
                    if (in_path >= batch_points) {
                        cairo_stroke(cr_);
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
                    cairo_fill(cr_);
                    in_path = 0;
                }
            }
            if (varying) cairo_fill(cr_);
            else cairo_stroke(cr_);
        }
    }

    // A dense PDF's lines coloured by magnitude: every line one subpath of a
    // single stroke whose paint is the magnitude background's raster, so that
    // each point of a line takes the colour of the magnitude under it. Drawn
    // run by run, a placement at 0.1 % changes colour about every quarter of a
    // point, and the file would carry a move and a line for each of two
    // million runs.
    void magnitude_lines() {
        auto const& streamlines = figure_.geometry().streamlines;
        DomainRectangle const& domain = figure_.geometry().domain;
        auto const [columns, rows] = detail::raster_size(figure_);
        detail::Surface const raster = detail::magnitude_raster(figure_, columns, rows);
        double const width = domain.max_corner.x - domain.min_corner.x;
        double const height = domain.max_corner.y - domain.min_corner.y;
        // Half the line's width, and a pixel for the filter's reach.
        double const half_width_in_pixels = 0.5 * style_.line_width * figure_.unit() * columns / width;
        detail::spread_into_mask(raster.get(), static_cast<int>(std::ceil(half_width_in_pixels)) + 1);
        cairo_pattern_t* const paint = cairo_pattern_create_for_surface(raster.get());
        // Raster row 0 is the top of the domain.
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, columns / width, -rows / height);
        cairo_matrix_translate(&matrix, -domain.min_corner.x, -domain.max_corner.y);
        cairo_pattern_set_matrix(paint, &matrix);
        cairo_pattern_set_extend(paint, CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, paint);
        cairo_pattern_destroy(paint);
        // One stroke: cairo writes the raster once for each.
        for (std::vector<Point2> const& points : streamlines)
            if (points.size() >= 2) polyline(points, 0, points.size() - 1);
        cairo_stroke(cr_);
    }

    // On a raster, points within a tenth of a pixel (cairo's own tolerance
    // for curves) of the line drawn are left out.
    void polyline(std::vector<Point2> const& points, std::size_t first, std::size_t last) {
        cairo_move_to(cr_, points[first].x, points[first].y);
        detail::for_each_kept_point(points, first, last, tolerance_, [&](Point2 p) { cairo_line_to(cr_, p.x, p.y); });
    }

    // Left side forwards, clockwise (with y up) round the end, right side
    // back, clockwise round the start.
    void outline(Point2 start, Point2 end, std::span<double const> widths, std::vector<Point2> const& left,
                 std::vector<Point2> const& right) {
        cairo_move_to(cr_, left.front().x, left.front().y);
        for (Point2 const p : left) cairo_line_to(cr_, p.x, p.y);
        half_circle(end, left.back(), 0.5 * widths.back());
        for (std::size_t k = right.size(); k-- > 0;) cairo_line_to(cr_, right[k].x, right[k].y);
        half_circle(start, right.front(), 0.5 * widths.front());
        cairo_close_path(cr_);
    }

    void half_circle(Point2 centre, Point2 from, double radius) {
        double const angle = std::atan2(from.y - centre.y, from.x - centre.x);
        cairo_arc_negative(cr_, centre.x, centre.y, radius, angle, angle - std::numbers::pi);
    }

    // Grouped by colour like the lines: one fill per colour.
    void arrows() {
        std::array<std::vector<Arrow const*>, 257> by_colour;
        for (Arrow const& arrow : figure_.arrows())
            by_colour[static_cast<std::size_t>(figure_.colour_index_at(arrow.centre) + 1)].push_back(&arrow);
        if (image_) {
            raster_arrows(by_colour);
            return;
        }
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            set_colour(cr_, figure_.colour_of_index(static_cast<int>(c) - 1));
            for (Arrow const* arrow : by_colour[c]) {
                cairo_move_to(cr_, arrow->tip.x, arrow->tip.y);
                cairo_line_to(cr_, arrow->left.x, arrow->left.y);
                // The fill closes each triangle.
                cairo_line_to(cr_, arrow->right.x, arrow->right.y);
            }
            cairo_fill(cr_);
        }
    }

    // A dense placement carries a million arrowheads, each a pixel or two.
    void raster_arrows(std::array<std::vector<Arrow const*>, 257> const& by_colour) {
        cairo_surface_flush(image_);
        detail::LineRaster raster(cairo_image_surface_get_data(image_), cairo_image_surface_get_width(image_),
                                  cairo_image_surface_get_height(image_), cairo_image_surface_get_stride(image_));
        for (std::size_t c = 0; c < by_colour.size(); ++c) {
            if (by_colour[c].empty()) continue;
            for (Arrow const* arrow : by_colour[c])
                raster.add_triangle(device(arrow->tip), device(arrow->left), device(arrow->right));
            raster.paint(figure_.colour_of_index(static_cast<int>(c) - 1));
        }
        cairo_surface_mark_dirty(image_);
    }

    Point2 device(Point2 p) const {
        DomainRectangle const& canvas = figure_.canvas();
        return {(p.x - canvas.min_corner.x) * scale_, (canvas.max_corner.y - p.y) * scale_};
    }

    void colour_bar() {
        if (!figure_.colour_bar()) return;
        Figure::ColourBar const& bar = *figure_.colour_bar();
        double const unit = figure_.unit();
        double const height = bar.bar.max_corner.y - bar.bar.min_corner.y;
        // One band per table entry, without antialiasing so that neighbouring
        // bands leave no seam.
        cairo_save(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        for (int k = 0; k < 256; ++k) {
            set_colour(cr_, colormap_entry(style_.colormap, bar.constant ? 0 : k));
            cairo_rectangle(cr_, bar.bar.min_corner.x, bar.bar.min_corner.y + k * height / 256.0,
                            bar.bar.max_corner.x - bar.bar.min_corner.x, height / 256.0 * (k < 255 ? 1.5 : 1.0));
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
        set_colour(cr_, black);
        cairo_set_line_width(cr_, 0.5 * unit);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        rectangle(bar.bar);
        for (Figure::ColourBar::Label const& label : bar.labels) {
            cairo_move_to(cr_, bar.bar.max_corner.x, label.y);
            cairo_line_to(cr_, bar.bar.max_corner.x + 4.0 * unit, label.y);
        }
        cairo_stroke(cr_);
        // Text upright: in device space, where y points down.
        cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        for (Figure::ColourBar::Label const& label : bar.labels) {
            double x = bar.bar.max_corner.x + 6.0 * unit, y = label.y;
            cairo_user_to_device(cr_, &x, &y);
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            cairo_set_font_size(cr_, bar.text_size * scale_);
            cairo_font_extents_t extents;
            cairo_font_extents(cr_, &extents);
            cairo_move_to(cr_, x, y + 0.5 * (extents.ascent - extents.descent));
            cairo_show_text(cr_, label.text.c_str());
            cairo_restore(cr_);
        }
        for (Figure::Text const& text : bar.texts) detail::paint_text(cr_, text, scale_);
    }

    cairo_t* cr_;
    Figure const& figure_;
    FigureStyle const& style_;
    double scale_;  // device units per picture unit
    double tolerance_;
    cairo_surface_t* image_;
    bool pdf_;
};

bool paint_png(std::ostream& stream, Figure const& figure) {
    // An opaque picture needs no alpha channel, which makes the file smaller
    // and quicker to compress.
    bool const opaque = !figure.style().background.is_none() || figure.style().magnitude_background;
    Surface const surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                     figure.pixel_width(), figure.pixel_height()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        Context const cr(cairo_create(surface.get()));
        CairoPainter(cr.get(), figure, figure.pixels_per_unit(), 0.1 / figure.pixels_per_unit(), surface.get()).paint();
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    return detail::write_png(surface.get(), stream);
}

// A PDF page or an EPS picture of one point per figure unit; `overlay_only`
// paints only what lies over the lines.
bool paint_vector(std::ostream& stream, FigureFormat format, Figure const& figure, bool overlay_only = false) {
    DomainRectangle const& canvas = figure.canvas();
    double const unit = figure.unit();
    double const width = (canvas.max_corner.x - canvas.min_corner.x) / unit;
    double const height = (canvas.max_corner.y - canvas.min_corner.y) / unit;
    Surface const surface(format == FigureFormat::pdf
                              ? cairo_pdf_surface_create_for_stream(write_to_stream, &stream, width, height)
                              : cairo_ps_surface_create_for_stream(write_to_stream, &stream, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    if (format == FigureFormat::eps) cairo_ps_surface_set_eps(surface.get(), true);
    {
        Context const cr(cairo_create(surface.get()));
        CairoPainter painter(cr.get(), figure, 1.0 / unit, vector_tolerance * unit, nullptr,
                             format == FigureFormat::pdf);
        if (overlay_only) painter.paint_overlay();
        else painter.paint();
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool detail::write_cairo_overlay_pdf(std::ostream& stream, Figure const& figure) {
    bool const painted = paint_vector(stream, FigureFormat::pdf, figure, true);
    stream.flush();
    return painted && static_cast<bool>(stream);
}

bool detail::write_cairo_figure(std::ostream& stream, FigureFormat format, Figure const& figure) {
    bool const painted = format == FigureFormat::png ? paint_png(stream, figure) : paint_vector(stream, format, figure);
    stream.flush();
    return painted && static_cast<bool>(stream);
}

}  // namespace corvane::render
