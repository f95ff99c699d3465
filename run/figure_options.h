#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

#include "render/figure.h"
#include "run/given_number.h"

// The style of the figures (PNG, PDF, SVG) as every door asks for it: each
// option by its identity, checked as it is set. Messages name options by
// their marks (formats/option_marks.h); a door words them with its own
// names, by figure_error_text.

namespace corvane::run {

enum class FigureOption {
    width,
    background,
    line_width,
    colour,
    taper,
    colour_by,
    colormap,
    range,
    colorbar,
    arrows,
    arrow_spacing,
    axes,
    x_label,
    y_label,
    title,
    mask_colour,
    colorbar_label,
    line_width_by,
    line_width_range
};
inline constexpr std::size_t figure_option_count = 19;
// The name of each option, in the order of FigureOption.
using FigureOptionNames = std::array<std::string_view, figure_option_count>;

std::string figure_option_mark(FigureOption option);
std::string figure_error_text(std::string_view error, FigureOptionNames const& names);

// The figures' defaults with the options given applied. Each setter checks
// its value and returns the message of a bad one ("" when it is taken).
class FigureOptions {
public:
    std::string set_width(GivenNumber const& pixels);
    std::string set_line_width(GivenNumber const& width);  // domain units, whatever the outputs' units
    std::string set_arrow_spacing(GivenNumber const& length);
    std::string set_colour(std::string_view colour);
    std::string set_background(std::string_view background);
    // "magnitude", or the name of a scalar of the input file, which the door
    // reads and hands to the figures (colour_values / width_values of
    // render::FigureInput).
    std::string set_colour_by(std::string_view quantity);
    std::string set_line_width_by(std::string_view quantity);
    std::string set_line_width_range(GivenNumber const& thinnest, GivenNumber const& thickest);
    std::string set_mask_colour(std::string_view colour);  // a colour, or none to leave the land out
    // Texts of one line; the axis labels default to the file's coordinates
    // (with_file_labels).
    std::string set_x_label(std::string_view text);
    std::string set_y_label(std::string_view text);
    std::string set_title(std::string_view text);
    std::string set_colorbar_label(std::string_view text);
    void set_axes();
    std::string set_colormap(std::string_view name);
    std::string set_range(GivenNumber const& low, GivenNumber const& high);
    void set_taper();
    void set_colorbar();
    void set_arrows();

    // Options that make no sense without another one; "" when all is well.
    std::string check() const;

    render::FigureStyle const& style() const { return style_; }
    // The quantities named; "" where none, "magnitude" for the field's own.
    std::string const& colour_quantity() const { return colour_quantity_; }
    std::string const& width_quantity() const { return width_quantity_; }
    // Whether the quantity is one the door reads from the input file.
    static bool is_file_quantity(std::string const& quantity) { return !quantity.empty() && quantity != "magnitude"; }

    // The labels the file gives where no option set them: the axis labels
    // (with axes) and the colour bar's (with a colour bar); "" gives none.
    FigureOptions with_file_labels(std::string const& x_label, std::string const& y_label,
                                   std::string const& colorbar_label) const;
    bool was_given(FigureOption option) const { return given_[static_cast<std::size_t>(option)]; }
    // An SVG keeps today's plain form unless an option other than the taper
    // asks for a style.
    bool styled() const;

private:
    void mark_given(FigureOption option) { given_.set(static_cast<std::size_t>(option)); }
    static std::string quantity_error(FigureOption option, std::string_view quantity);
    std::string set_text(FigureOption option, std::string_view text, std::string& slot);

    render::FigureStyle style_;
    std::string colour_quantity_, width_quantity_;
    std::bitset<figure_option_count> given_;
};

}  // namespace corvane::run
