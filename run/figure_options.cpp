/*
 * Collects the options of a figure into style_, checking each value as it arrives and the
 * combinations afterwards. Setters that take a value return an empty string when it is accepted;
 * otherwise they return a message and leave style_ as it was. given_ records which options were
 * used, separately from the values, so that check() can object to an option that lacks its partner
 * and with_file_labels() can tell a chosen label from a missing one. check() belongs after the
 * last setter, since options may arrive in any order.
 */
#include "run/figure_options.h"

#include <cmath>

#include "formats/option_marks.h"

namespace corvane::run {

namespace {

// Shared by the function that makes marks and the one that replaces them with names; the two must
// use the same letter for the marks to be found.
constexpr char figure_family = 'F';

std::string mark(FigureOption option) { return figure_option_mark(option); }

std::string got(std::string_view text) { return ", got '" + std::string(text) + "'"; }

}  // namespace

std::string figure_option_mark(FigureOption option) { return option_mark(figure_family, static_cast<int>(option)); }

// Messages from the setters and check() carry marks in place of option names. This puts in the
// names the caller uses, so one message can serve callers that spell the options differently.
std::string figure_error_text(std::string_view error, FigureOptionNames const& names) {
    return with_option_names(error, figure_family, names);
}

std::string FigureOptions::set_width(GivenNumber const& pixels) {
    // The option is marked before its value is checked, here and in the other setters, so a
    // refused value still counts as given.
    mark_given(FigureOption::width);
    double const px = pixels.value;
    // Enough for a poster; 16 pixels is the least that still shows lines.
    if (!(px >= 16 && px <= 20000) || px != std::floor(px))
        return mark(FigureOption::width) + " must be a whole number of pixels between 16 and 20000" + got(pixels.text);
    // The cast loses nothing, as px is by now a whole number of at most 20000.
    style_.width = static_cast<int>(px);
    return {};
}

std::string FigureOptions::set_line_width(GivenNumber const& width) {
    mark_given(FigureOption::line_width);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(width.value >= 0.01 && width.value <= 100))
        return mark(FigureOption::line_width) + " must be a number between 0.01 and 100" + got(width.text);
    style_.line_width = width.value;
    return {};
}

std::string FigureOptions::set_arrow_spacing(GivenNumber const& length) {
    mark_given(FigureOption::arrow_spacing);
    // Infinity passes the first test, so it needs the second.
    if (!(length.value > 0) || !std::isfinite(length.value))
        return mark(FigureOption::arrow_spacing) + " must be a positive number" + got(length.text);
    style_.arrow_spacing = length.value;
    return {};
}

std::string FigureOptions::set_colour(std::string_view colour) {
    mark_given(FigureOption::colour);
    std::optional<render::Colour> const c = render::parse_colour(colour);
    // "none" parses as a colour but is refused for the lines, while the background and the masked
    // area accept it.
    if (!c || c->is_none()) return mark(FigureOption::colour) + " must be a CSS colour name or #rrggbb" + got(colour);
    style_.colour = *c;
    return {};
}

std::string FigureOptions::set_background(std::string_view background) {
    mark_given(FigureOption::background);
    // Compared before colour parsing, because "magnitude" selects a mode rather than a colour.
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
    if (std::string error = quantity_error(FigureOption::colour_by, quantity); !error.empty()) return error;
    // The flag is set for a named scalar as well as for magnitude; colour_quantity_ holds which of
    // them was asked for.
    style_.colour_by_magnitude = true;
    colour_quantity_ = quantity;
    return {};
}

std::string FigureOptions::set_line_width_by(std::string_view quantity) {
    mark_given(FigureOption::line_width_by);
    // Only the form of the name is checked here. Whether the input file has such a scalar is not
    // known at this point.
    if (std::string error = quantity_error(FigureOption::line_width_by, quantity); !error.empty()) return error;
    style_.width_by_quantity = true;
    width_quantity_ = quantity;
    return {};
}

std::string FigureOptions::set_line_width_range(GivenNumber const& thinnest, GivenNumber const& thickest) {
    mark_given(FigureOption::line_width_range);
    auto const width = [](double w) { return w >= 0.01 && w <= 100; };
    // NaN fails the width test, so the last comparison only sees real numbers. Equal ends such as
    // 2 and 2 are accepted.
    if (!width(thinnest.value) || !width(thickest.value) || thickest.value < thinnest.value)
        return mark(FigureOption::line_width_range) +
               " needs two widths MIN MAX between 0.01 and 100, MIN not above MAX, got '" + thinnest.text + "' '" +
               thickest.text + "'";
    style_.width_range = {thinnest.value, thickest.value};
    return {};
}

std::string FigureOptions::set_mask_colour(std::string_view colour) {
    mark_given(FigureOption::mask_colour);
    std::optional<render::Colour> const c = render::parse_colour(colour);
    if (!c) return mark(FigureOption::mask_colour) + " must be a CSS colour name, #rrggbb or none" + got(colour);
    style_.mask_colour = *c;
    return {};
}

std::string FigureOptions::set_x_label(std::string_view text) {
    return set_text(FigureOption::x_label, text, style_.axes.x_label);
}
std::string FigureOptions::set_y_label(std::string_view text) {
    return set_text(FigureOption::y_label, text, style_.axes.y_label);
}
std::string FigureOptions::set_title(std::string_view text) {
    return set_text(FigureOption::title, text, style_.axes.title);
}
std::string FigureOptions::set_colorbar_label(std::string_view text) {
    return set_text(FigureOption::colorbar_label, text, style_.colorbar_label);
}

void FigureOptions::set_axes() {
    mark_given(FigureOption::axes);
    style_.axes.shown = true;
}

// Line breaks and tabs are refused along with the empty name; spaces inside a name are allowed.
std::string FigureOptions::quantity_error(FigureOption option, std::string_view quantity) {
    if (quantity.empty() || quantity.find_first_of("\n\r\t") != std::string_view::npos)
        return mark(option) + " must be magnitude or the name of a scalar of the input file" + got(quantity);
    return {};
}

// slot refers to a string inside style_, so accepted text lands there directly and refused text
// leaves the earlier value in place.
std::string FigureOptions::set_text(FigureOption option, std::string_view text, std::string& slot) {
    mark_given(option);
    if (!render::is_one_line_of_text(text)) return mark(option) + " must be one line of UTF-8 text" + got(text);
    slot = text;
    return {};
}

// Works on a copy and leaves its given_ unchanged. Labels taken from the file therefore do not
// count as given, and check() does not demand axes or a colour bar on their account.
FigureOptions FigureOptions::with_file_labels(std::string const& x_label, std::string const& y_label,
                                              std::string const& colorbar_label) const {
    FigureOptions options = *this;
    if (!was_given(FigureOption::x_label)) options.style_.axes.x_label = x_label;
    if (!was_given(FigureOption::y_label)) options.style_.axes.y_label = y_label;
    if (!was_given(FigureOption::colorbar_label)) options.style_.colorbar_label = colorbar_label;
    return options;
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
    // Both ends must be finite and strictly ascending: 3 and 3 is refused, since it would leave a
    // range of zero width.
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

// True when an option other than the taper was given. Taper alone yields false, taper with a title
// true. The bit is cleared in a copy, so given_ keeps it.
bool FigureOptions::styled() const {
    std::bitset<figure_option_count> others = given_;
    others.reset(static_cast<std::size_t>(FigureOption::taper));
    return others.any();
}

// Returns the first conflict found, or an empty string. The dependent option is looked up in
// given_, but what it depends on is mostly looked up in style_, so a partner whose value was
// refused does not satisfy it.
std::string FigureOptions::check() const {
    // Colouring by a named scalar sets colour_by_magnitude too, so a colormap, range or colour bar
    // is accepted with it even though the message mentions only magnitude.
    bool const magnitude = style_.colour_by_magnitude || style_.magnitude_background;
    for (FigureOption const option : {FigureOption::colormap, FigureOption::range, FigureOption::colorbar})
        if (was_given(option) && !magnitude)
            return mark(option) + " needs " + mark(FigureOption::colour_by) + " magnitude or " +
                   mark(FigureOption::background) + " magnitude";
    if (was_given(FigureOption::arrow_spacing) && !style_.arrows)
        return mark(FigureOption::arrow_spacing) + " needs " + mark(FigureOption::arrows);
    for (FigureOption const option : {FigureOption::x_label, FigureOption::y_label, FigureOption::title})
        if (was_given(option) && !style_.axes.shown) return mark(option) + " needs " + mark(FigureOption::axes);
    if (was_given(FigureOption::colorbar_label) && !style_.colorbar)
        return mark(FigureOption::colorbar_label) + " needs " + mark(FigureOption::colorbar);
    if (was_given(FigureOption::line_width_range) && !style_.width_by_quantity)
        return mark(FigureOption::line_width_range) + " needs " + mark(FigureOption::line_width_by);
    if (style_.width_by_quantity && style_.taper)
        return mark(FigureOption::line_width_by) + " and " + mark(FigureOption::taper) + " do not go together";
    // line_width is tested through given_ because style_.line_width alone cannot show whether its
    // value was chosen.
    if (style_.width_by_quantity && was_given(FigureOption::line_width))
        return mark(FigureOption::line_width) + " and " + mark(FigureOption::line_width_by) +
               " do not go together (widths by a quantity take " + mark(FigureOption::line_width_range) + ")";
    // The background shows the magnitude; lines coloured by another quantity
    // would share its colormap and range and mislead.
    if (style_.magnitude_background && is_file_quantity(colour_quantity_))
        return mark(FigureOption::background) + " magnitude and " + mark(FigureOption::colour_by) +
               " NAME do not go together: they would share one colormap";
    return {};
}

}  // namespace corvane::run
