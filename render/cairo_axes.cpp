// The axes on a cairo surface: frame and ticks stroked in the picture's
// coordinates, texts set upright in device space, where y points down.
// The colour bar's own texts are set by the same hand.

#include <cairo.h>

#include <numbers>

#include "render/axes_layout.h"
#include "render/cairo_support.h"

namespace corvane::render {

void detail::paint_text(cairo_t* cr, Figure::Text const& text, double scale) {
    double x = text.at.x, y = text.at.y;
    cairo_user_to_device(cr, &x, &y);
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_select_font_face(cr, font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_identity_matrix(cr);
    cairo_translate(cr, x, y);
    if (text.upwards) cairo_rotate(cr, -0.5 * std::numbers::pi);
    cairo_set_font_size(cr, text.size * scale);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.text.c_str(), &extents);
    cairo_move_to(cr, -text.align * extents.x_advance, 0.0);
    cairo_show_text(cr, text.text.c_str());
    cairo_restore(cr);
}

void detail::paint_axes(cairo_t* cr, Figure const& figure, double scale) {
    Figure::Axes const& axes = *figure.axes();
    DomainRectangle const& frame = axes.frame;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, axes.line_width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(cr, frame.min_corner.x, frame.min_corner.y, frame.max_corner.x - frame.min_corner.x,
                    frame.max_corner.y - frame.min_corner.y);
    for (double const x : axes.x_ticks) {
        cairo_move_to(cr, x, frame.min_corner.y);
        cairo_line_to(cr, x, frame.min_corner.y - axes.tick_length);
    }
    for (double const y : axes.y_ticks) {
        cairo_move_to(cr, frame.min_corner.x, y);
        cairo_line_to(cr, frame.min_corner.x - axes.tick_length, y);
    }
    cairo_stroke(cr);

    for (Figure::Text const& text : axes.texts) paint_text(cr, text, scale);
    cairo_restore(cr);
}

}  // namespace corvane::render
