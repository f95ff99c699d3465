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
    arrow_spacing
};
inline constexpr std::size_t figure_option_count = 11;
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
    std::string set_colour_by(std::string_view quantity);
    std::string set_colormap(std::string_view name);
    std::string set_range(GivenNumber const& low, GivenNumber const& high);
    void set_taper();
    void set_colorbar();
    void set_arrows();

    // Options that make no sense without another one; "" when all is well.
    std::string check() const;

    render::FigureStyle const& style() const { return style_; }
    bool was_given(FigureOption option) const { return given_[static_cast<std::size_t>(option)]; }
    // An SVG keeps today's plain form unless an option other than the taper
    // asks for a style.
    bool styled() const;

private:
    void mark_given(FigureOption option) { given_.set(static_cast<std::size_t>(option)); }

    render::FigureStyle style_;
    std::bitset<figure_option_count> given_;
};

}  // namespace corvane::run
