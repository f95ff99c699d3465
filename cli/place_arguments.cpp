/*
 * Turns the words of a command line into a ParsedCommandLine in one pass from left to right, then
 * checks the combination as a whole. A word that is no option becomes the field file; an option is
 * looked up among option_descriptors(), its values are collected, and its handler writes them into
 * the shared result. Rules that join several options wait for finish(), since options may come in
 * any order. The first error ends the work, and the arguments are then handed back empty.
 */
#include "cli/place_arguments.h"

#include <optional>

#include "cli/option_table.h"
#include "field/bounded_read.h"
#include "run/field_input.h"
#include "run/output_styles.h"

namespace corvane::cli {

namespace {

// The view is copied into a std::string first, as + does not join a literal and a string_view.
std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Good for one command line: parse() resets next_ but neither the names seen nor the result.
class CommandLineParser {
public:
    // Keeps a view of the words, so the array behind `args` must outlive the parser.
    explicit CommandLineParser(std::span<char const* const> args) : args_(args) {}

    ParsedCommandLine parse() {
        bool options_ended = false;
        // The header has no increment: the body moves next_ on, and option() moves it further past
        // the values it takes.
        for (next_ = 0; next_ < args_.size() && result_.error.empty();) {
            std::string_view const arg = args_[next_++];
            // A lone "-" counts as a file name, and after "--" so does a word like "-x.vec".
            if (options_ended || arg == "-" || !arg.starts_with('-')) {
                positional(arg);
            } else if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                // Returns at once, skipping finish(), so help needs no field file. Words after it
                // go unread: "--help --bogus" gives help, while "--bogus --help" stops at the
                // unknown option.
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
        // A caller gets an error or filled arguments, not an error beside half-filled ones.
        if (!result_.error.empty()) result_.arguments = {};
        return result_;
    }

private:
    // Keeps the first message and ignores later ones. A non-empty error is also the signal that
    // stops parse()'s loop.
    void fail(std::string_view message) {
        if (result_.error.empty()) result_.error = in_cli_words(message);
    }

    void positional(std::string_view arg) {
        if (!result_.arguments.field_path.empty())
            return fail("only one field file may be given, got " + in_quotes(result_.arguments.field_path) + " and " +
                        in_quotes(arg));
        // An empty field_path means "none given yet" to the check above and to finish(), so an
        // empty name cannot be stored.
        if (arg.empty()) return fail("the field file name is empty");
        result_.arguments.field_path = arg;
    }

    // The value of an option, from "--name=value" or the next argument.
    std::optional<std::string_view> value_of(std::string_view name, std::optional<std::string_view> attached,
                                             char const* what) {
        // "--name=" is refused here, whereas a separate empty argument ("--name" followed by "")
        // is returned as an empty value for the option's handler to judge.
        if (attached) {
            if (attached->empty()) fail(std::string(name) + " needs " + what);
            return attached->empty() ? std::nullopt : attached;
        }
        // "--eps --quiet" is a forgotten file name, not a file named "--quiet".
        if (next_ >= args_.size() || std::string_view(args_[next_]).starts_with("--")) {
            fail(std::string(name) + " needs " + what);
            return std::nullopt;
        }
        // A word with one leading dash gets this far, so "-" and "-1.5" can be values. next_ steps
        // over it, or parse() would take it for a word of its own.
        return std::string_view(args_[next_++]);
    }

    void option(std::string_view arg) {
        std::optional<std::string_view> attached;
        std::string_view name = arg;
        // Splits at the first '=' only, so "--name=a=b" has the value "a=b". Without '=',
        // `attached` stays unset, which differs from being empty.
        if (std::size_t const equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        for (OptionDescriptor const& option : option_descriptors()) {
            if (name != option.name) continue;
            if (option.once && !seen(name)) return;
            std::string_view values[2];
            // The most values the option can have; values_of() lowers it to 1 for "per-frame". An
            // option that takes nothing also passes 1, with values[0] left empty.
            std::size_t count = option.takes == Takes::two_values ? 2 : 1;
            if (!values_of(option, attached, values, count)) return;
            if (std::string const error = option.handle(result_.arguments, name, OptionValues(values, count));
                !error.empty())
                fail(error);
            return;
        }
        fail("unknown option " + in_quotes(arg));
    }

    // The values an option takes: "--range 1 2", "--range 1,2" or "--range=1,2".
    bool values_of(OptionDescriptor const& option, std::optional<std::string_view> attached,
                   std::string_view (&values)[2], std::size_t& count) {
        // Folds "--range 1,2" into the attached form, so both share the comma split below. In
        // "--range 1 2" the next word has no comma and stays for the loop that reads two words.
        if (option.takes == Takes::two_values && !attached && next_ < args_.size() &&
            std::string_view(args_[next_]).find(',') != std::string_view::npos &&
            !std::string_view(args_[next_]).starts_with("--"))
            attached = std::string_view(args_[next_++]);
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
                if (*attached == "per-frame") {
                    values[0] = *attached;
                    count = 1;
                    return true;
                }
                if (comma == std::string_view::npos) {
                    fail(std::string(option.name) + " needs two numbers MIN MAX");
                    return false;
                }
                // The first comma divides: "1,2,3" becomes "1" and "2,3", and "1," leaves the
                // second value empty, both passed on to the option's handler.
                values[0] = attached->substr(0, comma);
                values[1] = attached->substr(comma + 1);
                return true;
            }
            // Each round takes one more word, so "--range 1 --quiet" fails on the second. After
            // "per-frame" the word that follows is left for parse().
            for (std::string_view& value : values) {
                auto const next = value_of(option.name, std::nullopt, option.what);
                if (!next) return false;
                value = *next;
                // A word in place of the two numbers (--range per-frame).
                if (&value == &values[0] && value == "per-frame") {
                    count = 1;
                    return true;
                }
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

    // Contradictions about the source come first, then options that need a series, and only then
    // the demand for a field file.
    void finish() {
        PlaceArguments& arguments = result_.arguments;
        if (!arguments.series.patterns.empty() && !arguments.field_path.empty())
            return fail("--frames-from names the frames' files: give no field file besides, got " +
                        in_quotes(arguments.field_path));
        if (!arguments.series.patterns.empty() && !arguments.series.dimension.empty())
            return fail("--frames and --frames-from are two kinds of series: give one");
        if (!arguments.series.given()) {
            std::string const only_series = " applies to a series (--frames or --frames-from)";
            if (arguments.series.fps) return fail("--fps" + only_series);
            if (arguments.series.coherence_given) return fail("--coherence" + only_series);
            if (arguments.series.jobs) return fail("--jobs" + only_series);
            if (arguments.series.range_per_frame) return fail("--range per-frame" + only_series);
            if (!arguments.series.movies.empty())
                return fail("-o " + in_quotes(arguments.series.movies.front().path) +
                            ": a movie is made of a series' frames (--frames or --frames-from)");
        }
        // Patterns stand in for the field file; the checks that go by its name look at the first
        // pattern only.
        if (!arguments.series.patterns.empty()) return finish_options(arguments.series.patterns.front());
        if (arguments.field_path.empty()) return fail("no field file given (try --help)");
        finish_options(arguments.field_path);
    }

    // Checks that need no field read. Output paths are compared as typed, so "a.svg" and "./a.svg"
    // differ here; output_clash() is what resolves them to files.
    void finish_options(std::string const& field_path) {
        PlaceArguments& arguments = result_.arguments;
        // The reader would quietly fall back to the default on a mistyped size.
        if (arguments.max_input_bytes == 0)
            if (std::string const error = input_limit_environment_error(); !error.empty()) return fail(error);
        if (std::string const error = run::distance_choice_error(arguments.parameters); !error.empty())
            return fail(error);
        // A .vec field's distance is in domain units, with the classic range.
        std::string const format = formats::format_for(field_path, arguments.read_options);
        if (format == "vec" && arguments.parameters.separating_distance)
            if (std::string const error =
                    run::distance_in_domain(*arguments.parameters.separating_distance, nullptr).error;
                !error.empty())
                return fail(error);
        if (std::string const error = arguments.figure.check(); !error.empty()) return fail(error);
        // Seeds are points of the lon/lat grid, while a geographic placement
        // runs on its sinusoidal view.
        if (arguments.geographic && !arguments.parameters.seeds.empty())
            return fail("--geographic places on the field's sinusoidal view and takes no --seed or --seeds");
        if (arguments.geographic && arguments.series.given())
            return fail("--geographic places a single field; a series (--frames, --frames-from) is placed as it is");
        for (NamedOutput& output : arguments.outputs)
            if (output.option == "-o") output.format = run::styled_format(output.format, arguments.figure);
        // Copies only the OutputRequest part of each output. It must follow the loop above, so
        // that style_refusal() judges the final formats.
        std::vector<run::OutputRequest> const requests(arguments.outputs.begin(), arguments.outputs.end());
        if (std::string const error = run::style_refusal(requests, arguments.figure); !error.empty())
            return fail(error);
        // Two outputs into one file would leave only the last of them.
        for (std::size_t i = 0; i < arguments.outputs.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (arguments.outputs[i].path == arguments.outputs[j].path)
                    return fail(arguments.outputs[j].option + " and " + arguments.outputs[i].option +
                                " both write to " + in_quotes(arguments.outputs[i].path));
        // By the name here; a .txt or .dat found to be a .vec once it is read.
        formats::ReadOptions read = arguments.read_options;
        // Set on the copy alone: the check below sees a frame index as chosen, which --frames
        // implies, while the arguments stay as typed.
        if (!arguments.series.dimension.empty()) read.series_index = 0;
        if (std::string const error = run::option_not_read_error(field_path, read, format); !error.empty())
            return fail(error);
    }

    std::span<char const* const> args_;
    // Index of the first unread word, shared by parse() and the functions that take values.
    std::size_t next_ = 0;
    // Names of the options marked `once` met so far, without any "=value".
    std::vector<std::string> seen_;
    ParsedCommandLine result_;
};

}  // namespace

ParsedCommandLine parse_command_line(std::span<char const* const> args) { return CommandLineParser(args).parse(); }

}  // namespace corvane::cli
