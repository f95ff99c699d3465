#include "run/figure_options.h"

#include <cmath>

#include "formats/option_marks.h"

namespace corvane::run {

namespace {

constexpr char figure_family = 'F';

std::string mark(FigureOption option) { return figure_option_mark(option); }

std::string got(std::string_view text) { return ", got '" + std::string(text) + "'"; }

}  // namespace

std::string figure_option_mark(FigureOption option) { return option_mark(figure_family, static_cast<int>(option)); }

std::string figure_error_text(std::string_view error, FigureOptionNames const& names) {
    return with_option_names(error, figure_family, names);
}

std::string FigureOptions::set_width(GivenNumber const& pixels) {
    mark_given(FigureOption::width);
    double const px = pixels.value;
    // Enough for a poster; 16 pixels is the least that still shows lines.
    if (!(px >= 16 && px <= 20000) || px != std::floor(px))
        return mark(FigureOption::width) + " must be a whole number of pixels between 16 and 20000" + got(pixels.text);
    style_.width = static_cast<int>(px);
    return {};
}

std::string FigureOptions::set_line_width(GivenNumber const& width) {
    mark_given(FigureOption::line_width);
    if (!(width.value >= 0.01 && width.value <= 100))
        return mark(FigureOption::line_width) + " must be a number between 0.01 and 100" + got(width.text);
    style_.line_width = width.value;
    return {};
}

std::string FigureOptions::set_arrow_spacing(GivenNumber const& length) {
    mark_given(FigureOption::arrow_spacing);
    if (!(length.value > 0) || !std::isfinite(length.value))
        return mark(FigureOption::arrow_spacing) + " must be a positive number" + got(length.text);
    style_.arrow_spacing = length.value;
    return {};
}

std::string FigureOptions::set_colour(std::string_view colour) {
    mark_given(FigureOption::colour);
    std::optional<render::Colour> const c = render::parse_colour(colour);
    if (!c || c->is_none()) return mark(FigureOption::colour) + " must be a CSS colour name or #rrggbb" + got(colour);
    style_.colour = *c;
    return {};
}

std::string FigureOptions::set_background(std::string_view background) {
    mark_given(FigureOption::background);
    if (background == "magnitude") {
        style_.magnitude_background = true;
    } else if (std::optional<render::Colour> const c = render::parse_colour(background)) {
        style_.background = *c;
    } else {
        return mark(FigureOption::background) + " must be a CSS colour name, #rrggbb, none or magnitude" +
               got(background);
    }
    return {};
}

std::string FigureOptions::set_colour_by(std::string_view quantity) {
    mark_given(FigureOption::colour_by);
    if (quantity != "magnitude") return mark(FigureOption::colour_by) + " must be magnitude" + got(quantity);
    style_.colour_by_magnitude = true;
    return {};
}

std::string FigureOptions::set_colormap(std::string_view name) {
    mark_given(FigureOption::colormap);
    std::optional<render::Colormap> const map = render::colormap_named(name);
    if (!map)
        return mark(FigureOption::colormap) + " must be one of " + std::string(render::colormap_names()) + got(name);
    style_.colormap = *map;
    return {};
}

std::string FigureOptions::set_range(GivenNumber const& low, GivenNumber const& high) {
    mark_given(FigureOption::range);
    if (!std::isfinite(low.value) || !std::isfinite(high.value) || !(low.value < high.value))
        return mark(FigureOption::range) + " needs two numbers MIN MAX with MIN below MAX, got '" + low.text + "' '" +
               high.text + "'";
    style_.range = {{low.value, high.value}};
    return {};
}

void FigureOptions::set_taper() {
    mark_given(FigureOption::taper);
    style_.taper = true;
}

void FigureOptions::set_colorbar() {
    mark_given(FigureOption::colorbar);
    style_.colorbar = true;
}

void FigureOptions::set_arrows() {
    mark_given(FigureOption::arrows);
    style_.arrows = true;
}

bool FigureOptions::styled() const {
    std::bitset<figure_option_count> others = given_;
    others.reset(static_cast<std::size_t>(FigureOption::taper));
    return others.any();
}

std::string FigureOptions::check() const {
    bool const magnitude = style_.colour_by_magnitude || style_.magnitude_background;
    for (FigureOption const option : {FigureOption::colormap, FigureOption::range, FigureOption::colorbar})
        if (was_given(option) && !magnitude)
            return mark(option) + " needs " + mark(FigureOption::colour_by) + " magnitude or " +
                   mark(FigureOption::background) + " magnitude";
    if (was_given(FigureOption::arrow_spacing) && !style_.arrows)
        return mark(FigureOption::arrow_spacing) + " needs " + mark(FigureOption::arrows);
    return {};
}

}  // namespace corvane::run
