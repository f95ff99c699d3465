#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run/figure_options.h"
#include "run/outputs.h"

// Which output takes which figure option: one table for every door, so that
// a style no output can draw is a usage error and never dropped.
//
// The figures (PNG, PDF, SVG and the figure model's EPS) take every option.
// The classic EPS files, named as such, keep their fixed bytes beside the
// figures of the same run: no option is of use to them, but the taper to the
// tapered one. The data files (ASCII, VTK) are no pictures: no option is of
// use to them either.

namespace corvane::run {

enum class StyleUse { takes, no_use };

StyleUse style_use(OutputFormat format, FigureOption option);

// A few words for an output's format in messages: "PNG", "classic EPS".
std::string_view format_name(OutputFormat format);

// The message of the first option given (in the order of FigureOption) that
// none of the outputs takes, naming the option by its mark, and the first
// file and its format; "" when every option given is drawn somewhere. No
// outputs at all refuse nothing.
std::string style_refusal(std::span<OutputRequest const> outputs, FigureOptions const& options);

}  // namespace corvane::run
