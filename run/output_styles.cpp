/*
 * Decides which output formats make use of which figure options and words the refusal when an
 * option given would be drawn nowhere. A format has one rule for all its options, and a short list
 * of exceptions is looked up before it. The refusal check walks the options against the whole set
 * of outputs, so one output that takes an option is enough to accept it.
 */
#include "run/output_styles.h"

namespace corvane::run {

namespace {

// Each format's rule for every option, and the exceptions to it.
struct FormatRule {
    OutputFormat format;
    std::string_view name;
    StyleUse use;
};

constexpr FormatRule format_rules[] = {
    {OutputFormat::ascii, "ASCII placement file", StyleUse::no_use},
    {OutputFormat::vtk, "VTK file", StyleUse::no_use},
    {OutputFormat::eps, "classic EPS", StyleUse::no_use},
    {OutputFormat::eps_tapered, "classic tapered EPS", StyleUse::no_use},
    {OutputFormat::svg, "SVG", StyleUse::takes},
    {OutputFormat::svg_tapered, "tapered SVG", StyleUse::takes},
    {OutputFormat::png, "PNG", StyleUse::takes},
    {OutputFormat::pdf, "PDF", StyleUse::takes},
    {OutputFormat::eps_figure, "EPS", StyleUse::takes},
};

struct Exception {
    OutputFormat format;
    FigureOption option;
    StyleUse use;
};

// Pairs listed here win over the format's rule: the taper is taken by the tapered classic EPS,
// though its rule says no_use.
constexpr Exception exceptions[] = {
    {OutputFormat::eps_tapered, FigureOption::taper, StyleUse::takes},
};

// A format without a row gets the first rule, that of the ASCII file, so a new format needs a row
// of its own.
FormatRule const& rule_of(OutputFormat format) {
    for (FormatRule const& rule : format_rules)
        if (rule.format == format) return rule;
    return format_rules[0];
}

std::string file_of(OutputRequest const& output) {
    return output.path == "-" ? "standard output" : "'" + output.path + "'";
}

}  // namespace

StyleUse style_use(OutputFormat format, FigureOption option) {
    for (Exception const& exception : exceptions)
        if (exception.format == format && exception.option == option) return exception.use;
    return rule_of(format).use;
}

std::string_view format_name(OutputFormat format) { return rule_of(format).name; }

std::string style_refusal(std::span<OutputRequest const> outputs, FigureOptions const& options) {
    // The message below quotes the first output, so there must be one.
    if (outputs.empty()) return {};
    // Relies on the enumerators running from 0 to figure_option_count - 1 without gaps.
    for (std::size_t k = 0; k < figure_option_count; ++k) {
        auto const option = static_cast<FigureOption>(k);
        if (!options.was_given(option)) continue;
        bool taken = false;
        for (OutputRequest const& output : outputs)
            taken = taken || style_use(output.format, option) == StyleUse::takes;
        // With only 'a.vtk' to write and both width and title given, the message names width,
        // which comes first in FigureOption.
        if (!taken)
            return figure_option_mark(option) +
                   " styles pictures (PNG, PDF, SVG, EPS) and none is written: " + file_of(outputs.front()) + " is a " +
                   std::string(format_name(outputs.front().format));
    }
    return {};
}

}  // namespace corvane::run
