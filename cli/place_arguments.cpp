#include "cli/place_arguments.h"

#include "field/bounded_read.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/parameter_ranges.h"
#include "field/domain_units.h"

namespace corvane::cli {

namespace {

struct OutputOption {
    std::string_view name;
    OutputFormat format;
};

constexpr OutputOption output_options[] = {
    {"--stl", OutputFormat::ascii},
    {"--eps", OutputFormat::eps},
    {"--eps-tapered", OutputFormat::eps_tapered},
    {"--svg", OutputFormat::svg},
    {"--svg-tapered", OutputFormat::svg_tapered},
    {"--vtk", OutputFormat::vtk},
};

// The figures' style options (cli/figure_outputs.cpp reads their values),
// with the number of values each takes.
struct FigureOption {
    std::string_view name;
    int values;
};

constexpr FigureOption figure_options[] = {
    {"--width", 1},    {"--background", 1}, {"--line-width", 1},    {"--color", 1},
    {"--taper", 0},    {"--color-by", 1},   {"--colormap", 1},      {"--range", 2},
    {"--colorbar", 0}, {"--arrows", 0},     {"--arrow-spacing", 1},
};

struct ModeName {
    std::string_view name;
    PlacementMode mode;
};

constexpr ModeName mode_names[] = {{"classic", PlacementMode::classic}, {"even", PlacementMode::even}};

// An option that takes a number within its range.
struct NumberOption : ParameterRange {
    std::string_view name;
};

constexpr NumberOption separating_distance{separating_distance_range, "--separating-distance"};
constexpr NumberOption separating_percent{separating_percent_range, "--separating-percent"};
constexpr NumberOption saturation_ratio{saturation_ratio_range, "--saturation-ratio"};
constexpr NumberOption sampling_step{sampling_step_range, "--sampling-step"};
constexpr NumberOption integration_step{integration_step_range, "--integration-step"};
constexpr NumberOption const* number_options[] = {&separating_distance, &separating_percent, &saturation_ratio,
                                                  &sampling_step, &integration_step};

// Options that take a name or a choice; --index may be given once per dimension.
struct TextOption {
    std::string_view name;
    char const* what;
};

constexpr TextOption format_option{"--format", "a format name"};
constexpr TextOption u_option{"--u", "an array or column name"};
constexpr TextOption v_option{"--v", "an array or column name"};
constexpr TextOption array_option{"--array", "an array name"};
constexpr TextOption index_option{"--index", "DIMENSION=INDEX"};
constexpr TextOption coordinates_option{"--coordinates", "domain or data"};
constexpr TextOption const* text_options[] = {&format_option, &u_option,     &v_option,
                                              &array_option,  &index_option, &coordinates_option};

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string bound_text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The whole text must be the number: "1.5x" or "" is not 1.5.
std::optional<double> parsed_number(std::string_view text, bool whole) {
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0.0;
    std::from_chars_result result{};
    if (whole) {
        int n = 0;
        result = std::from_chars(text.data(), text.data() + text.size(), n);
        value = n;
    } else {
        result = std::from_chars(text.data(), text.data() + text.size(), value);
    }
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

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
    void fail(std::string message) {
        if (result_.error.empty()) result_.error = std::move(message);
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
        if (name == "--quiet") {
            if (attached) return fail("--quiet takes no value");
            result_.arguments.quiet = true;
            return;
        }
        if (name == "--report") {
            if (attached) return fail("--report takes no value");
            result_.arguments.report = true;
            return;
        }
        if (name == "--mode") {
            if (!seen(name)) return;
            if (auto const text = value_of(name, attached, "a value")) store_mode(*text);
            return;
        }
        if (name == "--max-input-bytes") {
            if (!seen(name)) return;
            if (auto const text = value_of(name, attached, "a size")) store_input_limit(*text);
            return;
        }
        if (name == "-o") return named_output(attached);
        for (FigureOption const& figure : figure_options) {
            if (name != figure.name) continue;
            if (seen(name)) figure_option(figure, attached);
            return;
        }
        for (OutputOption const& output : output_options) {
            if (name != output.name) continue;
            if (!seen(name)) return;
            if (auto const path = value_of(name, attached, "a file name"))
                result_.arguments.outputs.push_back({output.format, std::string(*path), std::string(name)});
            return;
        }
        for (TextOption const* text : text_options) {
            if (name != text->name) continue;
            if (text != &index_option && !seen(name)) return;
            if (auto const value = value_of(name, attached, text->what)) store_text(*text, *value);
            return;
        }
        for (NumberOption const* number : number_options) {
            if (name != number->name) continue;
            if (!seen(name)) return;
            if (auto const text = value_of(name, attached, "a value")) store(*number, *text);
            return;
        }
        fail("unknown option " + in_quotes(arg));
    }

    // -o FILE, as often as wanted, in the format of its extension.
    void named_output(std::optional<std::string_view> attached) {
        auto const path = value_of("-o", attached, "a file name");
        if (!path) return;
        std::optional<OutputFormat> const format = format_of_path(*path);
        if (!format)
            return fail("-o " + in_quotes(*path) + ": unknown file type; the known extensions are " +
                        std::string(known_extensions));
        result_.arguments.outputs.push_back({*format, std::string(*path), "-o"});
    }

    // A style option with its values: "--range 1 2" or "--range=1,2".
    void figure_option(FigureOption const& figure, std::optional<std::string_view> attached) {
        std::vector<std::string_view> values;
        if (figure.values == 0 && attached) return fail(std::string(figure.name) + " takes no value");
        if (figure.values == 2 && attached) {
            std::size_t const comma = attached->find(',');
            if (comma == std::string_view::npos) return fail(std::string(figure.name) + " needs two numbers MIN MAX");
            values = {attached->substr(0, comma), attached->substr(comma + 1)};
        } else {
            for (int k = 0; k < figure.values; ++k) {
                auto const value = value_of(figure.name, k == 0 ? attached : std::nullopt,
                                            figure.values == 2 ? "two numbers MIN MAX" : "a value");
                if (!value) return;
                values.push_back(*value);
            }
        }
        if (std::string const error = apply_figure_option(figure.name, values, result_.arguments.figure);
            !error.empty())
            fail(error);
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

    void store_text(TextOption const& option, std::string_view text) {
        formats::ReadOptions& read = result_.arguments.read_options;
        if (&option == &format_option) {
            if (formats::format_for("", {std::string(text), {}, {}, {}, {}, {}}).empty())
                return fail("--format must be one of " + formats::known_formats() + ", got " + in_quotes(text));
            read.format = text;
        }
        if (&option == &u_option) read.u_name = text;
        if (&option == &v_option) read.v_name = text;
        if (&option == &array_option) read.array_name = text;
        if (&option == &index_option) {
            std::size_t const equals = text.find('=');
            long index = -1;
            std::string_view const number =
                equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
            auto const [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
            if (equals == 0 || equals == std::string_view::npos || ec != std::errc() ||
                ptr != number.data() + number.size() || index < 0)
                return fail("--index must be DIMENSION=INDEX with a whole INDEX of 0 or more, got " + in_quotes(text));
            std::string const dimension(text.substr(0, equals));
            for (auto const& earlier : read.indices)
                if (earlier.first == dimension)
                    return fail("--index gives " + in_quotes(dimension) + " more than once");
            read.indices.emplace_back(dimension, index);
        }
        if (&option == &coordinates_option) {
            if (text != "domain" && text != "data")
                return fail("--coordinates must be domain or data, got " + in_quotes(text));
            result_.arguments.domain_coordinates = text == "domain";
        }
    }

    void store(NumberOption const& option, std::string_view text) {
        std::optional<double> const value = parsed_number(text, option.whole);
        // A data field's distance is in its own units; its range is known
        // only once the field is read (classic_distance_error, in finish()
        // for a .vec by its name, after reading for a .vec found by content).
        if (&option == &separating_distance) {
            PlaceArguments& arguments = result_.arguments;
            arguments.separating_distance_given = true;
            arguments.separating_distance_text = text;
            if (value && *value > 0.0 && std::isfinite(*value)) {
                arguments.separating_distance_value = *value;
                arguments.separating_distance = *value;
                return;
            }
        }
        // The comparisons are false for NaN, so "nan" is refused here too.
        if (!value || !(*value >= option.low && *value <= option.high))
            return fail(std::string(option.name) + " must be " + (option.whole ? "a whole number" : "a number") +
                        " between " + bound_text(option.low) + " and " + bound_text(option.high) + ", got " +
                        in_quotes(text));
        PlaceArguments& arguments = result_.arguments;
        if (&option == &separating_distance) arguments.separating_distance = *value;
        // As the Options dialog stores a percentage back.
        if (&option == &separating_percent) arguments.separating_distance = length_from_percent(*value);
        if (&option == &saturation_ratio) arguments.saturation_ratio = *value;
        if (&option == &sampling_step) arguments.sampling_step = static_cast<int>(*value);
        if (&option == &integration_step) arguments.integration_step = *value;
    }

    void store_mode(std::string_view text) {
        for (ModeName const& m : mode_names)
            if (text == m.name) {
                result_.arguments.mode = m.mode;
                return;
            }
        fail("--mode must be classic or even, got " + in_quotes(text));
    }

    void store_input_limit(std::string_view text) {
        std::optional<std::uint64_t> const bytes = parse_byte_size(text);
        if (!bytes)
            return fail("--max-input-bytes must be a size in bytes such as 8589934592 or 8G, got " + in_quotes(text));
        result_.arguments.max_input_bytes = *bytes;
    }

    void finish() {
        PlaceArguments& arguments = result_.arguments;
        if (arguments.field_path.empty()) return fail("no field file given (try --help)");
        // The reader would quietly fall back to the default on a mistyped size.
        if (arguments.max_input_bytes == 0)
            if (std::string const error = input_limit_environment_error(); !error.empty()) return fail(error);
        bool distance = false, percent = false, ratio = false;
        for (std::string const& name : seen_) {
            distance = distance || name == separating_distance.name;
            percent = percent || name == separating_percent.name;
            ratio = ratio || name == saturation_ratio.name;
        }
        if (!ratio) arguments.saturation_ratio = default_saturation_ratio(arguments.mode);
        if (distance && percent) return fail("--separating-distance and --separating-percent cannot be used together");
        // A .vec field's distance is in domain units, with the classic range.
        if (formats::format_for(arguments.field_path, arguments.read_options) == "vec")
            if (std::string const error = classic_distance_error(arguments); !error.empty()) return fail(error);
        if (std::string const error = check_figure_options(arguments.figure); !error.empty()) return fail(error);
        for (OutputRequest& output : result_.arguments.outputs)
            if (output.option == "-o") output.format = tapered_if_asked(output.format, arguments.figure);
        // Two outputs into one file would leave only the last of them.
        for (std::size_t i = 0; i < arguments.outputs.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (arguments.outputs[i].path == arguments.outputs[j].path)
                    return fail(arguments.outputs[j].option + " and " + arguments.outputs[i].option +
                                " both write to " + in_quotes(arguments.outputs[i].path));
        // By the name here; a .txt or .dat found to be a .vec once it is read.
        if (std::string const error =
                option_not_read_error(arguments, formats::format_for(arguments.field_path, arguments.read_options));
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

std::string classic_distance_error(PlaceArguments const& arguments) {
    double const value = arguments.separating_distance_value;
    if (!arguments.separating_distance_given || (value >= separating_distance.low && value <= separating_distance.high))
        return {};
    return std::string(separating_distance.name) + " must be a number between " + bound_text(separating_distance.low) +
           " and " + bound_text(separating_distance.high) + ", got " + in_quotes(arguments.separating_distance_text);
}

std::string option_not_read_error(PlaceArguments const& arguments, std::string const& format) {
    std::string_view const option = formats::option_not_taken(arguments.read_options, format);
    if (option.empty()) return {};
    std::string const field = arguments.field_path == "-" ? "standard input" : in_quotes(arguments.field_path);
    return "--" + std::string(option) + " does not apply to " + field + ", read as " +
           std::string(formats::format_description(format)) + " (it is for " + formats::formats_taking_option(option) +
           ")";
}

std::string usage_text() {
    return "Usage: corvane-place FIELD.vec [OPTION]...\n"
           "Places evenly spaced streamlines in the vector field of FIELD.vec and writes them\n"
           "to the files named. Lengths are in domain units: the longer side of the field's\n"
           "domain measures 512.\n"
           "\n"
           "FIELD may also be NumPy (.npy, .npz), VTK (.vtk, .vti), NetCDF (.nc) or columns\n"
           "of x y u v (.csv, .txt, .dat); '-' is standard input. Such a field keeps its own\n"
           "coordinates: --separating-distance is in its units, and the outputs but EPS are\n"
           "written in its coordinates.\n"
           "\n"
           "Input:\n"
           "  --format NAME              read FIELD as vec, npy, npz, vtk, vti, nc or csv\n"
           "                             (from its extension; any other is vec)\n"
           "  --u NAME, --v NAME         the arrays, variables or columns of u and v\n"
           "  --array NAME               the VTK vector array (the first one)\n"
           "  --index DIMENSION=K        NetCDF: index K on a further dimension such as time\n"
           "                             (0); once per dimension\n"
           "  --coordinates C            data: outputs in the field's coordinates (the\n"
           "                             default); domain: in the 512-unit domain\n"
           "\n"
           "Outputs (a FILE of '-' is standard output):\n"
           "  --stl FILE                 ASCII polylines (not an STL mesh): the domain\n"
           "                             size, then every streamline as its number of\n"
           "                             points and the points\n"
           "  --eps FILE                 Encapsulated PostScript, lines 0.5 wide\n"
           "  --eps-tapered FILE         Encapsulated PostScript, lines thicker in the middle\n"
           "  --svg FILE                 SVG, one polyline per streamline\n"
           "  --svg-tapered FILE         SVG with the widths of --eps-tapered\n"
           "  --vtk FILE                 legacy VTK polydata, one polyline per streamline\n"
           "  -o FILE                    any of these, or a PNG or PDF picture, in the format\n"
           "                             of the extension: .png .pdf .svg .eps .vtk, and .stl\n"
           "                             or .txt for the placement file; may be repeated\n"
           "\n"
           "Placement:\n"
           "  --separating-distance D    distance between streamlines, 0.512 to 51.2 (12);\n"
           "                             for a data field in its units, 0.1 to 10 % of its\n"
           "                             longer side\n"
           "  --separating-percent P     the same in per cent of 512, 0.1 to 10 (2.34375)\n"
           "  --saturation-ratio R       no streamline starts in an empty circle smaller than\n"
           "                             R times the distance, 1 to 10 (1.6; 1 in even mode)\n"
           "  --sampling-step N          plain samples between two key samples, 0 to 5 (1)\n"
           "  --integration-step H       length of one integration step in domain units,\n"
           "                             0.1 to 10 (1)\n"
           "  --mode M                   classic (the default) or even: seeds every hole,\n"
           "                             lets lines run on closer, leaves fewer short lines\n"
           "  --report                   print the placement's quality figures on standard\n"
           "                             error, one 'name value' line each\n"
           "\n" +
           std::string(figure_usage_text()) +
           "\n"
           "  --max-input-bytes SIZE     read fields of up to SIZE bytes, a number with an\n"
           "                             optional K, M, G or T (4G; CORVANE_MAX_INPUT_BYTES)\n"
           "  --quiet                    print neither the progress log nor the summary\n"
           "  --help                     print this help and exit\n"
           "  --version                  print the version and exit\n"
           "\n"
           "Prints the progress log (its first seed point in domain units) and 'placed N\n"
           "streamlines, M points in T s' on standard error; standard output carries\n"
           "only a file named '-'. Exit status: 0 on success, also when no output was\n"
           "named, 1 when a file cannot be read or written, 2 for a usage error.\n";
}

}  // namespace corvane::cli
