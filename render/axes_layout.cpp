// The axes' sizes are matplotlib's defaults in points, times the figure
// units per point that make the domain's longer side (512 figure units) as
// long as a default matplotlib figure's axes are wide: 0.775 of 6.4 inches,
// 357.12 points. Texts are measured in DejaVu Sans through cairo, the font
// every backend names.

#include "render/axes_layout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "field/domain_units.h"
#include "render/cairo_support.h"
#include "render/ticks.h"

namespace corvane::render {

namespace {

constexpr double point = domain_long_side / 357.12;
constexpr double text_size = 10.0 * point;
constexpr double title_size = 12.0 * point;
constexpr double tick_length = 3.5 * point;
constexpr double line_width = 0.8 * point;
constexpr double tick_pad = 3.5 * point;    // from a tick's end to its label
constexpr double label_pad = 4.0 * point;   // from the tick labels to the axis label
constexpr double title_pad = 6.0 * point;   // from the frame to the title's baseline
constexpr double offset_pad = 3.0 * point;  // from the tick labels or frame to the offset

// Sizes of a font of size 1: a text's advance, and the height above and
// below the baseline of a line of text (that of "lp", as matplotlib takes
// it, so that labels of digits and of words sit alike).
class TextMeasure {
public:
    TextMeasure() : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr_(cairo_create(surface_.get())) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr_.get(), options);
        cairo_font_options_destroy(options);
        cairo_select_font_face(cr_.get(), detail::font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_.get(), measured_size);
        cairo_text_extents_t lp;
        cairo_text_extents(cr_.get(), "lp", &lp);
        ascent_ = -lp.y_bearing / measured_size;
        descent_ = (lp.height + lp.y_bearing) / measured_size;
    }
    double advance(std::string const& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr_.get(), text.c_str(), &extents);
        return extents.x_advance / measured_size;
    }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

private:
    static constexpr double measured_size = 100.0;
    detail::Surface surface_;
    detail::Context cr_;
    double ascent_ = 0.8, descent_ = 0.2;
};

int max_intervals(double length, double per_label) {
    return std::clamp(static_cast<int>(std::floor(length / per_label)), 1, 9);
}

struct Box {
    double left, right, bottom, top;
};

}  // namespace

double detail::axes_text_size() { return text_size; }

detail::AxesLayout detail::lay_out_axes(DomainRectangle const& domain, AxesStyle const& style, double unit) {
    TextMeasure measure;
    double const size = text_size * unit;
    double const ascent = measure.ascent() * size, descent = measure.descent() * size;
    AxesLayout layout;
    Figure::Axes& axes = layout.axes;
    axes.frame = domain;
    axes.line_width = line_width * unit;
    axes.tick_length = tick_length * unit;
    double const width = domain.max_corner.x - domain.min_corner.x;
    double const height = domain.max_corner.y - domain.min_corner.y;
    double const centre_x = domain.min_corner.x + 0.5 * width, centre_y = domain.min_corner.y + 0.5 * height;

    std::vector<Box> boxes;
    auto add = [&](std::string text, Point2 at, double text_size, double align, bool upwards) {
        double const scale = text_size / size;
        double const advance = measure.advance(text) * text_size;
        double const before = align * advance, after = advance - before;
        boxes.push_back(upwards ? Box{at.x - ascent * scale, at.x + descent * scale, at.y - before, at.y + after}
                                : Box{at.x - before, at.x + after, at.y - descent * scale, at.y + ascent * scale});
        axes.texts.push_back({std::move(text), at, text_size, align, upwards});
    };

    // Matplotlib's share of an axis per label: three label sizes along x,
    // two along y.
    Ticks x = locate_ticks(domain.min_corner.x, domain.max_corner.x, max_intervals(width / unit, 3.0 * text_size));
    Ticks y = locate_ticks(domain.min_corner.y, domain.max_corner.y, max_intervals(height / unit, 2.0 * text_size));
    axes.x_ticks = std::move(x.values);
    axes.y_ticks = std::move(y.values);

    double const outside = (tick_length + tick_pad) * unit;
    double const x_labels_top = domain.min_corner.y - outside;
    double const x_labels_bottom = x_labels_top - ascent - descent;
    for (std::size_t k = 0; k < axes.x_ticks.size(); ++k)
        add(std::move(x.labels[k]), {axes.x_ticks[k], x_labels_top - ascent}, size, 0.5, false);
    double y_labels_left = domain.min_corner.x - outside;
    for (std::size_t k = 0; k < axes.y_ticks.size(); ++k) {
        add(std::move(y.labels[k]), {domain.min_corner.x - outside, axes.y_ticks[k] - 0.5 * ascent}, size, 1.0, false);
        y_labels_left = std::min(y_labels_left, boxes.back().left);
    }
    // The offsets: the x axis's right-aligned under its labels, the y axis's
    // above the frame's top left corner.
    if (!x.offset.empty())
        add(std::move(x.offset), {domain.max_corner.x, x_labels_bottom - offset_pad * unit - ascent}, size, 1.0, false);
    double above_frame = domain.max_corner.y;
    if (!y.offset.empty()) {
        add(std::move(y.offset), {domain.min_corner.x, domain.max_corner.y + offset_pad * unit + descent}, size, 0.0,
            false);
        above_frame = boxes.back().top;
    }
    if (!style.x_label.empty())
        add(style.x_label, {centre_x, x_labels_bottom - label_pad * unit - ascent}, size, 0.5, false);
    if (!style.y_label.empty())
        add(style.y_label, {y_labels_left - label_pad * unit - descent, centre_y}, size, 0.5, true);
    if (!style.title.empty())
        add(style.title, {centre_x, above_frame + title_pad * unit}, title_size * unit, 0.5, false);

    // The frame's and ticks' own reach, then every text's.
    double const stroke = 0.5 * axes.line_width;
    Box reach{domain.min_corner.x - axes.tick_length - stroke, domain.max_corner.x + stroke,
              domain.min_corner.y - axes.tick_length - stroke, domain.max_corner.y + stroke};
    for (Box const& b : boxes) {
        reach.left = std::min(reach.left, b.left);
        reach.right = std::max(reach.right, b.right);
        reach.bottom = std::min(reach.bottom, b.bottom);
        reach.top = std::max(reach.top, b.top);
    }
    layout.left = domain.min_corner.x - reach.left;
    layout.right = reach.right - domain.max_corner.x;
    layout.bottom = domain.min_corner.y - reach.bottom;
    layout.top = reach.top - domain.max_corner.y;
    return layout;
}

}  // namespace corvane::render
