// corvane-place's options: one descriptor each, with the handler that
// stores its values into PlaceArguments through the library's checks.

#include "cli/option_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "field/bounded_read.h"
#include "series/movie_writer.h"

namespace corvane::cli {

namespace {

using Values = OptionValues;

// The command line's names of the options the library names by identity,
// in the order of their enums.
constexpr formats::ReadOptionNames read_option_names = {"--format", "--u", "--v", "--array", "--index", "--frames"};
// A name's position decides which run::Parameter it spells, so inserting or swapping entries
// without the same change to the enum would attach options to the wrong parameter. The array is
// also what in_cli_words puts into messages, so the accepted spelling and the printed one stay the
// same.
constexpr run::ParameterNames parameter_names = {"--separating-distance",
                                                 "--separating-percent",
                                                 "--saturation-ratio",
                                                 "--sampling-step",
                                                 "--integration-step",
                                                 "--mode",
                                                 "--seed",
                                                 "--integration-direction"};
// The option table takes its figure names from here through name_of, and in_cli_words passes the
// same array on for messages, so renaming an option is one edit. Rows of five are only layout; the
// index counts straight on, which makes "--colormap" entry 6.
constexpr run::FigureOptionNames figure_names = {
    "--width",         "--background",     "--line-width",    "--color",           "--taper",
    "--color-by",      "--colormap",       "--range",         "--colorbar",        "--arrows",
    "--arrow-spacing", "--axes",           "--xlabel",        "--ylabel",          "--title",
    "--mask-color",    "--colorbar-label", "--line-width-by", "--line-width-range"};

// The enum's value is used directly as the index. Being constexpr, these overloads can fill the
// constant option table, where an index beyond the array stops the build instead of reading out of
// bounds at run time.
constexpr std::string_view name_of(run::Parameter p) { return parameter_names[static_cast<std::size_t>(p)]; }
constexpr std::string_view name_of(run::FigureOption o) { return figure_names[static_cast<std::size_t>(o)]; }
constexpr std::string_view name_of(formats::ReadOption o) { return read_option_names[static_cast<std::size_t>(o)]; }

// The view is copied into a string first because a string literal and a string_view cannot be
// joined with +.
std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// The whole text must be the number: "1.5x" or "" is not 1.5. A text that
// is no number is NaN, which every range refuses with the text as given.
run::GivenNumber given_number(std::string_view text, bool whole = false) {
    // std::from_chars takes a leading minus but no plus, so one plus is dropped here: "+2.5" is
    // read as "2.5". Only this view is shortened; `text` stays as typed for the message.
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0.0;
    std::from_chars_result result{};
    if (whole) {
        // Parsing as int makes "3.5" stop at the point, which the check below then sees as
        // leftover text. A number too large for int comes back as an error code, so it ends as NaN
        // too and is not wrapped.
        int n = 0;
        result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        value = n;
    } else {
        // This form also accepts exponents, so "1e3" is 1000, and the words "inf" and "nan". An
        // infinite value can therefore be returned, and callers that need a finite one test for it
        // themselves.
        result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    }
    // All three tests are needed: a lone "+" leaves nothing to parse, an error code covers
    // non-numbers and overflow, and the end pointer catches a tail. For "1.5x" the parse succeeds
    // with 1.5 but stops at the x, so the value becomes NaN.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        value = std::numeric_limits<double>::quiet_NaN();
    // The text goes along with the value so that a range error can quote what was typed even when
    // the value is only NaN.
    return {value, std::string(text)};
}

// A figure option's number: finite only.
run::GivenNumber figure_number(std::string_view text) {
    run::GivenNumber number = given_number(text);
    // Turning infinity into NaN leaves the figure setters one kind of bad value to deal with; the
    // text still says "inf".
    if (!std::isfinite(number.value)) number.value = std::numeric_limits<double>::quiet_NaN();
    return number;
}

// Parses and checks one parameter, and fills the slot only once the range check has passed, so a
// refused value leaves the slot as it was. The parameter's own range says whether it must be a
// whole number, which selects the int parse in given_number.
std::string number_parameter(run::Parameter parameter, std::optional<run::GivenNumber>& slot, std::string_view text) {
    run::GivenNumber number = given_number(text, run::range_of(parameter).whole);
    if (std::string error = run::range_error(parameter, number); !error.empty()) return error;
    slot = std::move(number);
    return {};
}

// The parameter is a template argument because an OptionHandler is a plain function pointer and
// can carry no state; each table entry names its own instance.
template <run::Parameter parameter>
std::string store_number(PlaceArguments& arguments, std::string_view, Values values) {
    run::ParameterRequest& request = arguments.parameters;
    // The last branch takes whatever the others don't name, so a further parameter stored through
    // this template needs a branch of its own, or its value would land in integration_step.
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
    // The comparison is negated as a whole so that NaN, for which every comparison is false, is
    // refused along with zero, negatives and infinity. Any upper bound is left to
    // run::checked_parameters, which place() calls with the field in hand.
    if (!(distance.value > 0.0 && std::isfinite(distance.value)))
        return run::range_error(run::Parameter::separating_distance, distance);
    arguments.parameters.separating_distance = std::move(distance);
    return {};
}

std::string store_mode(PlaceArguments& arguments, std::string_view, Values values) {
    // The lookup only tests that the name is known; the name itself is stored, not the lookup's
    // result.
    if (!run::mode_named(values[0])) return run::mode_error(values[0]);
    arguments.parameters.mode = values[0];
    return {};
}

std::string store_direction(PlaceArguments& arguments, std::string_view, Values values) {
    // Handled as in store_mode: a known name is kept as text, an unknown one returns the library's
    // message and changes nothing.
    if (!run::direction_named(values[0])) return run::direction_error(values[0]);
    arguments.parameters.integration_direction = values[0];
    return {};
}

// A seed's two coordinates, both finite; nothing for anything else.
std::optional<Point2> seed_of(std::string_view x, std::string_view y) {
    // Text that is no number arrives as NaN and "inf" as infinity, and the one finiteness test
    // refuses both. Blanks are not skipped by the parse, so a coordinate such as " 2" is refused
    // as well.
    double const a = given_number(x).value, b = given_number(y).value;
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    return Point2{a, b};
}

// --seed X,Y, as often as wanted.
std::string store_seed(PlaceArguments& arguments, std::string_view name, Values values) {
    std::string_view const text = values[0];
    // The split is at the first comma and the rest must be one number: "1,2,3" gives "1" and
    // "2,3", whose parse stops at the second comma, so the seed is refused. Without a comma there
    // is no seed at all.
    std::size_t const comma = text.find(',');
    std::optional<Point2> const seed =
        comma == std::string_view::npos ? std::nullopt : seed_of(text.substr(0, comma), text.substr(comma + 1));
    if (!seed) return std::string(name) + " must be X,Y with two finite numbers, got " + in_quotes(text);
    // Seeds are appended to the same list that --seeds fills, so the two options add to each other
    // and neither replaces the other's seeds.
    arguments.parameters.seeds.push_back(*seed);
    return {};
}

// --seeds FILE: a seed per line, x and y apart by blanks or a comma; empty
// lines and lines from '#' on are left out.
std::string store_seeds_file(PlaceArguments& arguments, std::string_view name, Values values) {
    std::string const path(values[0]);
    std::ifstream file(path);
    if (!file) return std::string(name) + " " + in_quotes(path) + ": cannot open the file";
    std::string line;
    // The count includes empty and comment lines, so the number in an error message is the one a
    // text editor shows.
    for (long number = 1; std::getline(file, line); ++number) {
        std::string_view text = line;
        // Without a '#', find returns npos and substr keeps the whole line.
        text = text.substr(0, text.find('#'));
        std::vector<std::string_view> words;
        // Cuts the line into words at runs of separators: for "0.5, 1" the first word is
        // characters 0 to 2, then the comma and blank are skipped and the second starts at 5. The
        // carriage return counts as a separator so that files with Windows line ends read the
        // same.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t const start = text.find_first_not_of(" \t\r,", at);
            if (start == std::string_view::npos) break;
            // The last word has no separator after it, so find_first_of returns npos; the minimum
            // brings that back to the end of the text.
            std::size_t const end = std::min(text.size(), text.find_first_of(" \t\r,", start));
            // The words are views into `line` and hold only until the next getline, which is why
            // the vector is made anew for each line.
            words.push_back(text.substr(start, end - start));
            at = end;
        }
        if (words.empty()) continue;
        // Exactly two words are required, so a line with a third column is refused and not cut
        // short.
        std::optional<Point2> const seed = words.size() == 2 ? seed_of(words[0], words[1]) : std::nullopt;
        // The message quotes the line as read, comment included, but at most its first 80
        // characters, so a file with very long lines cannot flood the terminal.
        if (!seed)
            return std::string(name) + " " + in_quotes(path) + " line " + std::to_string(number) +
                   ": expected two finite numbers x y, got " + in_quotes(std::string_view(line).substr(0, 80));
        arguments.parameters.seeds.push_back(*seed);
    }
    // getline ends the loop both at the end of the file and on a read error; bad() tells them
    // apart, so a file that fails halfway is not taken as a complete list.
    if (file.bad()) return std::string(name) + " " + in_quotes(path) + ": cannot read the file";
    return {};
}

// The option fixes the format here and the file's extension is not looked at, unlike with -o. The
// option's name is kept beside the path because output_clash names both options when two outputs
// meet in one file.
template <run::OutputFormat format>
std::string store_output(PlaceArguments& arguments, std::string_view name, Values values) {
    arguments.outputs.push_back({{format, std::string(values[0])}, std::string(name)});
    return {};
}

// -o FILE, as often as wanted, in the format of its extension.
std::string store_named_output(PlaceArguments& arguments, std::string_view name, Values values) {
    // A figure format is tried first; only a path without one is tested as a movie, so an
    // extension known to both would be written as a figure.
    std::optional<run::OutputFormat> const format = run::format_of_path(values[0]);
    if (series::MovieKind kind; !format && series::movie_kind_of(values[0], kind)) {
        // Movies go into the series' own list and not into arguments.outputs, so code that walks
        // the outputs, such as place() and output_clash, does not meet them there.
        arguments.series.movies.push_back({{run::OutputFormat::png, std::string(values[0])}, std::string(name)});
        return {};
    }
    if (!format)
        return "-o " + in_quotes(values[0]) + ": unknown file type; the known extensions are " +
               std::string(run::known_extensions);
    arguments.outputs.push_back({{*format, std::string(values[0])}, std::string(name)});
    return {};
}

std::string store_format(PlaceArguments& arguments, std::string_view name, Values values) {
    // The name is tried in a scratch set of options with an empty path, so that only the name can
    // decide the format, and the real options stay untouched when it is refused.
    formats::ReadOptions named;
    named.format = values[0];
    if (formats::format_for("", named).empty())
        return std::string(name) + " must be one of " + formats::known_formats() + ", got " + in_quotes(values[0]);
    arguments.read_options.format = values[0];
    return {};
}

// One template serves --u, --v and --array, with the member to fill as its argument. The name is
// stored unchecked, since the arrays are known only once the field is read.
template <std::string formats::ReadOptions::*member>
std::string store_name(PlaceArguments& arguments, std::string_view, Values values) {
    arguments.read_options.*member = values[0];
    return {};
}

// --index DIMENSION=K, once per dimension.
std::string store_index(PlaceArguments& arguments, std::string_view name, Values values) {
    std::string_view const text = values[0];
    std::size_t const equals = text.find('=');
    // from_chars leaves its target alone when there is nothing to parse, so the negative start
    // value marks an index that was not read.
    long index = -1;
    std::string_view const number = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    auto const [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
    // "time=3" passes with index 3. Refused are "=3" for its empty dimension, "time" without a
    // sign, "time=3x" for the tail, "time=-1" by the last test, and "time=+1" because the plus is
    // not stripped here as it is in given_number.
    if (equals == 0 || equals == std::string_view::npos || ec != std::errc() || ptr != number.data() + number.size() ||
        index < 0)
        return std::string(name) + " must be DIMENSION=INDEX with a whole INDEX of 0 or more, got " + in_quotes(text);
    std::string const dimension(text.substr(0, equals));
    // The table lets --index be repeated, one dimension each time, so a dimension given twice has
    // to be caught here.
    auto& indices = arguments.read_options.indices;
    for (auto const& earlier : indices)
        if (earlier.first == dimension) return std::string(name) + " gives " + in_quotes(dimension) + " more than once";
    indices.emplace_back(dimension, index);
    return {};
}

std::string store_coordinates(PlaceArguments& arguments, std::string_view name, Values values) {
    if (values[0] != "domain" && values[0] != "data")
        return std::string(name) + " must be domain or data, got " + in_quotes(values[0]);
    // place() hands this flag to the output geometries and, negated, to the reading of the figure
    // quantities.
    arguments.domain_coordinates = values[0] == "domain";
    return {};
}

std::string store_input_limit(PlaceArguments& arguments, std::string_view name, Values values) {
    std::optional<std::uint64_t> const bytes = parse_byte_size(values[0]);
    if (!bytes)
        return std::string(name) + " must be a size in bytes such as 8589934592 or 8G, got " + in_quotes(values[0]);
    // Only stored here; place() applies it before it reads the field, and takes 0 to mean that the
    // limit is left alone.
    arguments.max_input_bytes = *bytes;
    return {};
}

std::string store_fill_gaps(PlaceArguments& arguments, std::string_view name, Values values) {
    run::GivenNumber const width = given_number(values[0]);
    if (std::string error = run::fill_gaps_error(name, width); !error.empty()) return error;
    // The cast must stay behind the check: converting NaN or a value outside the 32-bit range to
    // an integer is undefined behaviour.
    arguments.preparation.fill_gaps = static_cast<std::int32_t>(width.value);
    return {};
}

std::string store_quiet(PlaceArguments& arguments, std::string_view, Values) {
    // In place() this turns off the progress line, the placement log, the filled-gaps message and
    // the closing summary; errors and the text of --report are still printed.
    arguments.quiet = true;
    return {};
}

std::string store_geographic(PlaceArguments& arguments, std::string_view, Values) {
    // place() then places on a sinusoidal view of the field and refuses the run if that view
    // cannot be made.
    arguments.geographic = true;
    return {};
}

std::string store_report(PlaceArguments& arguments, std::string_view, Values) {
    arguments.report = true;
    return {};
}

// The figure options, checked by the library as they are given.
template <std::string (run::FigureOptions::*set)(run::GivenNumber const&)>
std::string figure_number_option(PlaceArguments& arguments, std::string_view, Values values) {
    // The setter does the checking, and its message, or "" for success, is passed on unchanged. As
    // a template argument it gives each option a plain function that fits OptionHandler.
    return (arguments.figure.*set)(figure_number(values[0]));
}

template <std::string (run::FigureOptions::*set)(std::string_view)>
std::string figure_text_option(PlaceArguments& arguments, std::string_view, Values values) {
    return (arguments.figure.*set)(values[0]);
}

// The setter returns nothing, so a flag cannot fail.
template <void (run::FigureOptions::*set)()>
std::string figure_flag(PlaceArguments& arguments, std::string_view, Values) {
    (arguments.figure.*set)();
    return {};
}

template <std::string (run::FigureOptions::*set)(run::GivenNumber const&, run::GivenNumber const&)>
std::string figure_pair(PlaceArguments& arguments, std::string_view, Values values) {
    // Both numbers reach the setter in one call, so it can judge them as a pair. Reading values[1]
    // relies on the option being listed with Takes::two_values.
    return (arguments.figure.*set)(figure_number(values[0]), figure_number(values[1]));
}

std::string figure_range(PlaceArguments& arguments, std::string_view, Values values) {
    // A series takes one range for all its frames unless told otherwise.
    if (values.size() == 1 && values[0] == "per-frame") {
        // The word stands alone in place of the two numbers, and the figure's own range is left
        // unset by it.
        arguments.series.range_per_frame = true;
        return {};
    }
    // A single number is passed on with "" as the second, which given_number turns into NaN, so
    // `--range 5` reaches set_range as 5 and NaN and no missing element is read.
    return arguments.figure.set_range(figure_number(values[0]), figure_number(values.size() > 1 ? values[1] : ""));
}

std::string store_frames(PlaceArguments& arguments, std::string_view name, Values values) {
    if (values[0].empty()) return std::string(name) + " needs a dimension's name";
    arguments.series.dimension = values[0];
    return {};
}

std::string store_frames_from(PlaceArguments& arguments, std::string_view name, Values values) {
    if (values[0].empty()) return std::string(name) + " needs a file name or pattern";
    // The option may be repeated, and the patterns are kept in the order given.
    arguments.series.patterns.emplace_back(values[0]);
    return {};
}

std::string store_coherence(PlaceArguments& arguments, std::string_view name, Values values) {
    if (values[0] != "lines" && values[0] != "none")
        return std::string(name) + " must be lines or none, got " + in_quotes(values[0]);
    arguments.series.coherent = values[0] == "lines";
    // Recorded separately because `coherent` alone cannot tell a choice made on the command line
    // from its default.
    arguments.series.coherence_given = true;
    return {};
}

std::string store_fps(PlaceArguments& arguments, std::string_view name, Values values) {
    run::GivenNumber const fps = given_number(values[0]);
    // Negated as a whole so that NaN is refused too; 1000 itself is accepted.
    if (!(fps.value > 0.0 && fps.value <= 1000.0))
        return std::string(name) + " must be a number of frames a second above 0 and at most 1000, got " +
               in_quotes(values[0]);
    arguments.series.fps = fps.value;
    return {};
}

// Up to this many threads: more than any machine's processors a series is
// placed on, few enough that a typing slip is caught.
constexpr double most_jobs = 1024;

std::string store_jobs(PlaceArguments& arguments, std::string_view name, Values values) {
    run::GivenNumber const jobs = given_number(values[0]);
    // Parsed as a double, so "4.0" and "1e2" count as 4 and 100 threads, while 2.5 differs from
    // its floor and is refused. The message spells out the limit of 1024 itself and has to change
    // together with most_jobs.
    if (!(jobs.value >= 1.0 && jobs.value <= most_jobs && jobs.value == std::floor(jobs.value)))
        return std::string(name) + " must be a whole number of threads from 1 to 1024, got " + in_quotes(values[0]);
    arguments.series.jobs = static_cast<unsigned>(jobs.value);
    return {};
}

using P = run::Parameter;
using F = run::FigureOption;
using R = formats::ReadOption;
using O = run::OutputFormat;
using Figures = run::FigureOptions;

// Each entry's Takes must agree with the values its handler reads. `once` is false for the options
// that gather a list (-o, --index, --frames-from, --seed) and for --quiet and --report, where a
// repeat changes nothing. Names the library knows by identity come from name_of, so they match the
// messages.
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
    {name_of(F::axes), Takes::nothing, "", true, figure_flag<&Figures::set_axes>},
    {name_of(F::x_label), Takes::value, "a text", true, figure_text_option<&Figures::set_x_label>},
    {name_of(F::y_label), Takes::value, "a text", true, figure_text_option<&Figures::set_y_label>},
    {name_of(F::title), Takes::value, "a text", true, figure_text_option<&Figures::set_title>},
    {name_of(F::mask_colour), Takes::value, "a value", true, figure_text_option<&Figures::set_mask_colour>},
    {name_of(F::colorbar_label), Takes::value, "a text", true, figure_text_option<&Figures::set_colorbar_label>},
    {name_of(F::line_width_by), Takes::value, "a value", true, figure_text_option<&Figures::set_line_width_by>},
    {name_of(F::line_width_range), Takes::two_values, "two numbers MIN MAX", true,
     figure_pair<&Figures::set_line_width_range>},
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
    {name_of(R::frames), Takes::value, "a dimension's name", true, store_frames},
    {"--frames-from", Takes::value, "a file name or pattern", false, store_frames_from},
    {"--fps", Takes::value, "a number", true, store_fps},
    {"--coherence", Takes::value, "lines or none", true, store_coherence},
    {"--jobs", Takes::value, "a number", true, store_jobs},
    {"--coordinates", Takes::value, "domain or data", true, store_coordinates},
    {"--fill-gaps", Takes::value, "a number of nodes", true, store_fill_gaps},
    {"--geographic", Takes::nothing, "", true, store_geographic},
    {name_of(P::separating_distance), Takes::value, "a value", true, store_distance},
    {name_of(P::separating_percent), Takes::value, "a value", true, store_number<P::separating_percent>},
    {name_of(P::saturation_ratio), Takes::value, "a value", true, store_number<P::saturation_ratio>},
    {name_of(P::sampling_step), Takes::value, "a value", true, store_number<P::sampling_step>},
    {name_of(P::integration_step), Takes::value, "a value", true, store_number<P::integration_step>},
    {name_of(P::seeds), Takes::value, "X,Y", false, store_seed},
    {"--seeds", Takes::value, "a file name", true, store_seeds_file},
    {name_of(P::integration_direction), Takes::value, "a value", true, store_direction},
};

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it and the
// descriptors' names.
std::span<OptionDescriptor const> option_descriptors() { return options; }

// The message passes through three rewrites, innermost first: read options, parameters, then
// figure options, each working on the result of the one before. Callers such as place() can
// therefore hand over a library message without knowing which group of options it mentions.
std::string in_cli_words(std::string_view message) {
    return run::figure_error_text(
        run::parameter_error_text(formats::read_error_text(message, read_option_names), parameter_names), figure_names);
}

}  // namespace corvane::cli
