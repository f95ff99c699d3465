#include "python/src/placement_save.h"

#include <cctype>
#include <optional>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "cli/field_input.h"
#include "cli/figure_outputs.h"
#include "python/src/paths.h"

namespace corvane::python {

namespace py = pybind11;

namespace {

// The CLI's option for a keyword: color_by is --color-by.
std::string option_of(std::string keyword) {
    for (char& c : keyword)
        if (c == '_') c = '-';
    return "--" + keyword;
}

// The CLI's message with its options named as the keywords they came from.
std::string keyword_message(std::string message) {
    for (std::size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at)) {
        message.erase(at, 2);
        for (std::size_t k = at;
             k < message.size() && (std::isalnum(static_cast<unsigned char>(message[k])) || message[k] == '-'); ++k)
            if (message[k] == '-') message[k] = '_';
    }
    return message;
}

cli::FigureOptions figure_options(std::vector<StyleOption> const& style) {
    cli::FigureOptions options;
    for (auto const& [keyword, values] : style) {
        std::string const name = option_of(keyword);
        std::vector<std::string_view> const views(values.begin(), values.end());
        if (std::string const error = cli::apply_figure_option(name, views, options); !error.empty())
            throw py::value_error(keyword_message(error));
    }
    if (std::string const error = cli::check_figure_options(options); !error.empty())
        throw py::value_error(keyword_message(error));
    return options;
}

}  // namespace

void save_placement(PlacementRun const& run, std::string const& path, std::vector<StyleOption> const& style,
                    std::string const& coordinates) {
    checked_path(path);
    if (coordinates != "data" && coordinates != "domain")
        throw py::value_error("coordinates must be domain or data, got '" + coordinates + "'");
    std::optional<cli::OutputFormat> const known = cli::format_of_path(path);
    if (!known)
        raise_error(PyExc_ValueError, "'" + path + "': unknown file type; the known extensions are " +
                                          std::string(cli::known_extensions));
    cli::FigureOptions const options = figure_options(style);
    cli::OutputFormat const format = cli::tapered_if_asked(*known, options);
    SaveResult result;
    {
        py::gil_scoped_release const release;
        cli::OutputGeometries const geometries(run.domain_geometry(), run.field(), coordinates == "domain");
        cli::OutputContext const context{geometries.outputs(),
                                         geometries.domain(),
                                         run.field(),
                                         geometries.to_field(),
                                         geometries.in_output_units(run.parameters().separating_distance),
                                         options};
        StagedFile staged;
        result = cli::stage_output(path, format, context, staged);
        if (result) result = staged.commit();
    }
    if (!result) raise_error(PyExc_OSError, result.error);
}

}  // namespace corvane::python
