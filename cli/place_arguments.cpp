#include "cli/place_arguments.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "field/bounded_read.h"
#include "run/field_input.h"

namespace corvane::cli {

namespace {

using Values = std::span<std::string_view const>;

// The command line's names of the options the library names by identity,
// in the order of their enums.
constexpr formats::ReadOptionNames read_option_names = {"--format", "--u", "--v", "--array", "--index"};
constexpr run::ParameterNames parameter_names = {"--separating-distance", "--separating-percent", "--saturation-ratio",
                                                 "--sampling-step",       "--integration-step",   "--mode"};
constexpr run::FigureOptionNames figure_names = {"--width",    "--background", "--line-width",   "--color",
                                                 "--taper",    "--color-by",   "--colormap",     "--range",
                                                 "--colorbar", "--arrows",     "--arrow-spacing"};

constexpr std::string_view name_of(run::Parameter p) { return parameter_names[static_cast<std::size_t>(p)]; }
constexpr std::string_view name_of(run::FigureOption o) { return figure_names[static_cast<std::size_t>(o)]; }
constexpr std::string_view name_of(formats::ReadOption o) { return read_option_names[static_cast<std::size_t>(o)]; }

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// The whole text must be the number: "1.5x" or "" is not 1.5. A text that
// is no number is NaN, which every range refuses with the text as given.
run::GivenNumber given_number(std::string_view text, bool whole = false) {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0.0;
    std::from_chars_result result{};
    if (whole) {
        int n = 0;
        result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        value = n;
    } else {
        result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    }
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        value = std::numeric_limits<double>::quiet_NaN();
    return {value, std::string(text)};
}

// A figure option's number: finite only.
run::GivenNumber figure_number(std::string_view text) {
    run::GivenNumber number = given_number(text);
    if (!std::isfinite(number.value)) number.value = std::numeric_limits<double>::quiet_NaN();
    return number;
}

// What an option takes after its name.
enum class Takes { nothing, value, two_values };

// Stores an option's values; returns the message of a bad one, options
// named by identity or as typed, or "".
using Handler = std::string (*)(PlaceArguments& arguments, std::string_view name, Values values);

struct OptionDescriptor {
    std::string_view name;
    Takes takes;
    char const* what;  // completes "NAME needs ..."
    bool once;         // refused when given again
    Handler handle;
};

std::string number_parameter(run::Parameter parameter, std::optional<run::GivenNumber>& slot, std::string_view text) {
    run::GivenNumber number = given_number(text, run::range_of(parameter).whole);
    if (std::string error = run::range_error(parameter, number); !error.empty()) return error;
    slot = std::move(number);
    return {};
}

template <run::Parameter parameter>
std::string store_number(PlaceArguments& arguments, std::string_view, Values values) {
    run::ParameterRequest& request = arguments.parameters;
    std::optional<run::GivenNumber>& slot = parameter == run::Parameter::separating_percent ? request.separating_percent
                                            : parameter == run::Parameter::saturation_ratio ? request.saturation_ratio
                                            : parameter == run::Parameter::sampling_step    ? request.sampling_step
                                                                                            : request.integration_step;
    return number_parameter(parameter, slot, values[0]);
}

// A data field's distance is in its own units: its range is known only once
// the field is read, except for a .vec field named so (finish()).
std::string store_distance(PlaceArguments& arguments, std::string_view, Values values) {
    run::GivenNumber distance = given_number(values[0]);
    if (!(distance.value > 0.0 && std::isfinite(distance.value)))
        return run::range_error(run::Parameter::separating_distance, distance);
    arguments.parameters.separating_distance = std::move(distance);
    return {};
}

std::string store_mode(PlaceArguments& arguments, std::string_view, Values values) {
    if (!run::mode_named(values[0])) return run::mode_error(values[0]);
    arguments.parameters.mode = values[0];
    return {};
}

template <run::OutputFormat format>
std::string store_output(PlaceArguments& arguments, std::string_view name, Values values) {
    arguments.outputs.push_back({{format, std::string(values[0])}, std::string(name)});
    return {};
}

// -o FILE, as often as wanted, in the format of its extension.
std::string store_named_output(PlaceArguments& arguments, std::string_view name, Values values) {
    std::optional<run::OutputFormat> const format = run::format_of_path(values[0]);
    if (!format)
        return "-o " + in_quotes(values[0]) + ": unknown file type; the known extensions are " +
               std::string(run::known_extensions);
    arguments.outputs.push_back({{*format, std::string(values[0])}, std::string(name)});
    return {};
}

std::string store_format(PlaceArguments& arguments, std::string_view name, Values values) {
    formats::ReadOptions named;
    named.format = values[0];
    if (formats::format_for("", named).empty())
        return std::string(name) + " must be one of " + formats::known_formats() + ", got " + in_quotes(values[0]);
    arguments.read_options.format = values[0];
    return {};
}

template <std::string formats::ReadOptions::*member>
std::string store_name(PlaceArguments& arguments, std::string_view, Values values) {
    arguments.read_options.*member = values[0];
    return {};
}

// --index DIMENSION=K, once per dimension.
std::string store_index(PlaceArguments& arguments, std::string_view name, Values values) {
    std::string_view const text = values[0];
    std::size_t const equals = text.find('=');
    long index = -1;
    std::string_view const number = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    auto const [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (equals == 0 || equals == std::string_view::npos || ec != std::errc() || ptr != number.data() + number.size() ||
        index < 0)
        return std::string(name) + " must be DIMENSION=INDEX with a whole INDEX of 0 or more, got " + in_quotes(text);
    std::string const dimension(text.substr(0, equals));
    auto& indices = arguments.read_options.indices;
    for (auto const& earlier : indices)
        if (earlier.first == dimension) return std::string(name) + " gives " + in_quotes(dimension) + " more than once";
    indices.emplace_back(dimension, index);
    return {};
}

std::string store_coordinates(PlaceArguments& arguments, std::string_view name, Values values) {
    if (values[0] != "domain" && values[0] != "data")
        return std::string(name) + " must be domain or data, got " + in_quotes(values[0]);
    arguments.domain_coordinates = values[0] == "domain";
    return {};
}

std::string store_input_limit(PlaceArguments& arguments, std::string_view name, Values values) {
    std::optional<std::uint64_t> const bytes = parse_byte_size(values[0]);
    if (!bytes)
        return std::string(name) + " must be a size in bytes such as 8589934592 or 8G, got " + in_quotes(values[0]);
    arguments.max_input_bytes = *bytes;
    return {};
}

std::string store_quiet(PlaceArguments& arguments, std::string_view, Values) {
    arguments.quiet = true;
    return {};
}

std::string store_report(PlaceArguments& arguments, std::string_view, Values) {
    arguments.report = true;
    return {};
}

// The figure options, checked by the library as they are given.
template <std::string (run::FigureOptions::*set)(run::GivenNumber const&)>
std::string figure_number_option(PlaceArguments& arguments, std::string_view, Values values) {
    return (arguments.figure.*set)(figure_number(values[0]));
}

template <std::string (run::FigureOptions::*set)(std::string_view)>
std::string figure_text_option(PlaceArguments& arguments, std::string_view, Values values) {
    return (arguments.figure.*set)(values[0]);
}

template <void (run::FigureOptions::*set)()>
std::string figure_flag(PlaceArguments& arguments, std::string_view, Values) {
    (arguments.figure.*set)();
    return {};
}

std::string figure_range(PlaceArguments& arguments, std::string_view, Values values) {
    return arguments.figure.set_range(figure_number(values[0]), figure_number(values[1]));
}

using P = run::Parameter;
using F = run::FigureOption;
using R = formats::ReadOption;
using O = run::OutputFormat;
using Figures = run::FigureOptions;

// Every option but --help, --version and "--".
constexpr OptionDescriptor options[] = {
    {"--quiet", Takes::nothing, "", false, store_quiet},
    {"--report", Takes::nothing, "", false, store_report},
    {name_of(P::mode), Takes::value, "a value", true, store_mode},
    {"--max-input-bytes", Takes::value, "a size", true, store_input_limit},
    {"-o", Takes::value, "a file name", false, store_named_output},
    {name_of(F::width), Takes::value, "a value", true, figure_number_option<&Figures::set_width>},
    {name_of(F::background), Takes::value, "a value", true, figure_text_option<&Figures::set_background>},
    {name_of(F::line_width), Takes::value, "a value", true, figure_number_option<&Figures::set_line_width>},
    {name_of(F::colour), Takes::value, "a value", true, figure_text_option<&Figures::set_colour>},
    {name_of(F::taper), Takes::nothing, "", true, figure_flag<&Figures::set_taper>},
    {name_of(F::colour_by), Takes::value, "a value", true, figure_text_option<&Figures::set_colour_by>},
    {name_of(F::colormap), Takes::value, "a value", true, figure_text_option<&Figures::set_colormap>},
    {name_of(F::range), Takes::two_values, "two numbers MIN MAX", true, figure_range},
    {name_of(F::colorbar), Takes::nothing, "", true, figure_flag<&Figures::set_colorbar>},
    {name_of(F::arrows), Takes::nothing, "", true, figure_flag<&Figures::set_arrows>},
    {name_of(F::arrow_spacing), Takes::value, "a value", true, figure_number_option<&Figures::set_arrow_spacing>},
    {"--stl", Takes::value, "a file name", true, store_output<O::ascii>},
    {"--eps", Takes::value, "a file name", true, store_output<O::eps>},
    {"--eps-tapered", Takes::value, "a file name", true, store_output<O::eps_tapered>},
    {"--svg", Takes::value, "a file name", true, store_output<O::svg>},
    {"--svg-tapered", Takes::value, "a file name", true, store_output<O::svg_tapered>},
    {"--vtk", Takes::value, "a file name", true, store_output<O::vtk>},
    {name_of(R::format), Takes::value, "a format name", true, store_format},
    {name_of(R::u), Takes::value, "an array or column name", true, store_name<&formats::ReadOptions::u_name>},
    {name_of(R::v), Takes::value, "an array or column name", true, store_name<&formats::ReadOptions::v_name>},
    {name_of(R::array), Takes::value, "an array name", true, store_name<&formats::ReadOptions::array_name>},
    {name_of(R::index), Takes::value, "DIMENSION=INDEX", false, store_index},
    {"--coordinates", Takes::value, "domain or data", true, store_coordinates},
    {name_of(P::separating_distance), Takes::value, "a value", true, store_distance},
    {name_of(P::separating_percent), Takes::value, "a value", true, store_number<P::separating_percent>},
    {name_of(P::saturation_ratio), Takes::value, "a value", true, store_number<P::saturation_ratio>},
    {name_of(P::sampling_step), Takes::value, "a value", true, store_number<P::sampling_step>},
    {name_of(P::integration_step), Takes::value, "a value", true, store_number<P::integration_step>},
};

class CommandLineParser {
public:
    explicit CommandLineParser(std::span<char const* const> args) : args_(args) {}

    ParsedCommandLine parse() {
        bool options_ended = false;
        for (next_ = 0; next_ < args_.size() && result_.error.empty();) {
            std::string_view const arg = args_[next_++];
            if (options_ended || arg == "-" || !arg.starts_with('-')) {
                positional(arg);
            } else if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                result_.command = Command::help;
                return result_;
            } else if (arg == "--version") {
                result_.command = Command::version;
                return result_;
            } else {
                option(arg);
            }
        }
        if (result_.error.empty()) finish();
        if (!result_.error.empty()) result_.arguments = {};
        return result_;
    }

private:
    void fail(std::string_view message) {
        if (result_.error.empty()) result_.error = in_cli_words(message);
    }

    void positional(std::string_view arg) {
        if (!result_.arguments.field_path.empty())
            return fail("only one field file may be given, got " + in_quotes(result_.arguments.field_path) + " and " +
                        in_quotes(arg));
        if (arg.empty()) return fail("the field file name is empty");
        result_.arguments.field_path = arg;
    }

    // The value of an option, from "--name=value" or the next argument.
    std::optional<std::string_view> value_of(std::string_view name, std::optional<std::string_view> attached,
                                             char const* what) {
        if (attached) {
            if (attached->empty()) fail(std::string(name) + " needs " + what);
            return attached->empty() ? std::nullopt : attached;
        }
        // "--eps --quiet" is a forgotten file name, not a file named "--quiet".
        if (next_ >= args_.size() || std::string_view(args_[next_]).starts_with("--")) {
            fail(std::string(name) + " needs " + what);
            return std::nullopt;
        }
        return std::string_view(args_[next_++]);
    }

    void option(std::string_view arg) {
        std::optional<std::string_view> attached;
        std::string_view name = arg;
        if (std::size_t const equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        for (OptionDescriptor const& option : options) {
            if (name != option.name) continue;
            if (option.once && !seen(name)) return;
            std::string_view values[2];
            if (!values_of(option, attached, values)) return;
            if (std::string const error = option.handle(result_.arguments, name, Values(values)); !error.empty())
                fail(error);
            return;
        }
        fail("unknown option " + in_quotes(arg));
    }

    // The values an option takes: "--range 1 2" or "--range=1,2".
    bool values_of(OptionDescriptor const& option, std::optional<std::string_view> attached,
                   std::string_view (&values)[2]) {
        switch (option.takes) {
        case Takes::nothing:
            if (attached) fail(std::string(option.name) + " takes no value");
            return !attached;
        case Takes::value:
            if (auto const value = value_of(option.name, attached, option.what)) {
                values[0] = *value;
                return true;
            }
            return false;
        case Takes::two_values:
            if (attached) {
                std::size_t const comma = attached->find(',');
                if (comma == std::string_view::npos) {
                    fail(std::string(option.name) + " needs two numbers MIN MAX");
                    return false;
                }
                values[0] = attached->substr(0, comma);
                values[1] = attached->substr(comma + 1);
                return true;
            }
            for (std::string_view& value : values) {
                auto const next = value_of(option.name, std::nullopt, option.what);
                if (!next) return false;
                value = *next;
            }
            return true;
        }
        return false;
    }

    // False, after reporting it, when the option was given before.
    bool seen(std::string_view name) {
        for (std::string const& earlier : seen_)
            if (earlier == name) {
                fail(std::string(name) + " is given more than once");
                return false;
            }
        seen_.emplace_back(name);
        return true;
    }

    void finish() {
        PlaceArguments& arguments = result_.arguments;
        if (arguments.field_path.empty()) return fail("no field file given (try --help)");
        // The reader would quietly fall back to the default on a mistyped size.
        if (arguments.max_input_bytes == 0)
            if (std::string const error = input_limit_environment_error(); !error.empty()) return fail(error);
        if (std::string const error = run::distance_choice_error(arguments.parameters); !error.empty())
            return fail(error);
        // A .vec field's distance is in domain units, with the classic range.
        std::string const format = formats::format_for(arguments.field_path, arguments.read_options);
        if (format == "vec" && arguments.parameters.separating_distance)
            if (std::string const error =
                    run::distance_in_domain(*arguments.parameters.separating_distance, nullptr).error;
                !error.empty())
                return fail(error);
        if (std::string const error = arguments.figure.check(); !error.empty()) return fail(error);
        for (NamedOutput& output : arguments.outputs)
            if (output.option == "-o") output.format = run::tapered_if_asked(output.format, arguments.figure);
        // Two outputs into one file would leave only the last of them.
        for (std::size_t i = 0; i < arguments.outputs.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (arguments.outputs[i].path == arguments.outputs[j].path)
                    return fail(arguments.outputs[j].option + " and " + arguments.outputs[i].option +
                                " both write to " + in_quotes(arguments.outputs[i].path));
        // By the name here; a .txt or .dat found to be a .vec once it is read.
        if (std::string const error = run::option_not_read_error(arguments.field_path, arguments.read_options, format);
            !error.empty())
            return fail(error);
    }

    std::span<char const* const> args_;
    std::size_t next_ = 0;
    std::vector<std::string> seen_;
    ParsedCommandLine result_;
};

}  // namespace

ParsedCommandLine parse_command_line(std::span<char const* const> args) { return CommandLineParser(args).parse(); }

std::string in_cli_words(std::string_view message) {
    return run::figure_error_text(
        run::parameter_error_text(formats::read_error_text(message, read_option_names), parameter_names), figure_names);
}

}  // namespace corvane::cli
