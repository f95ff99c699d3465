#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run/figure_options.h"
#include "run/outputs.h"

// Which output takes which figure option: one table for every door, so that
// a style an output cannot draw is a usage error and never dropped.
//
// The figures (PNG, PDF, SVG and the figure model's EPS) take every option.
// The classic EPS files keep their fixed bytes and refuse every option, but
// for the taper, which chooses the tapered one of a file named by its
// extension and leaves an EPS named as the plain one plain. The data files
// (ASCII, VTK) are no pictures: no option is of use to them, and none is
// refused by them either.

namespace corvane::run {

enum class StyleUse { takes, no_use, refuses };

StyleUse style_use(OutputFormat format, FigureOption option);

// A few words for an output's format in messages: "PNG", "classic EPS".
std::string_view format_name(OutputFormat format);

// The message of the first option given (in the order of FigureOption) that
// one of the outputs refuses, or that none of them takes, naming the option
// by its mark, and the file and its format; "" when every option given is
// drawn and none is refused. No outputs at all refuse nothing.
std::string style_refusal(std::span<OutputRequest const> outputs, FigureOptions const& options);

}  // namespace corvane::run
