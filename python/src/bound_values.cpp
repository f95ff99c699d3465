/*
 * Exposes two value classes to Python through pybind11, one for placement parameters and one for
 * figure style, and turns the string errors of the run layer into ValueError in Python's wording.
 * Parameters come either from keyword arguments or from a pickled tuple; both paths fill a
 * run::ParameterRequest and pass it through the same check, so a restored object is judged like a
 * new one. Figure options are instead built setter by setter, each returned error being raised at
 * once, with a last check on the whole. The bound properties have no setters, so a checked object
 * is not altered through them.
 */
#include "python/src/bound_values.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "field/regular_grid_field.h"
#include "python/src/door_words.h"
#include "run/figure_options.h"
#include "run/placement_parameters.h"

namespace corvane::python {

namespace py = pybind11;
using namespace py::literals;

namespace {

// Keeps None distinct from a number: an unset argument stays unset in the request instead of
// turning into some default value here.
std::optional<run::GivenNumber> given_if(std::optional<double> value) {
    if (!value) return std::nullopt;
    return run::given(*value);
}

// The one gate both the constructor and from_state go through. The field may be null, which is the
// case for every unpickled state and for a constructor call without a field. The parameters are
// returned only when the check succeeded; otherwise its message leaves as a ValueError.
run::PlacementParameters checked(run::ParameterRequest const& request, RegularGridField const* field) {
    run::CheckedParameters checked = run::checked_parameters(request, field);
    if (!checked) throw py::value_error(in_python_words(checked.error));
    return checked.parameters;
}

using SeedList = std::vector<std::pair<double, double>>;

// Order and duplicates are kept, as the placement grows user seeds in the order given and reports
// their outcomes by index.
std::vector<Point2> points_of(SeedList const& seeds) {
    std::vector<Point2> points;
    points.reserve(seeds.size());
    for (auto const& [x, y] : seeds) points.emplace_back(x, y);
    return points;
}

// The inverse of points_of, used for both the seeds property and the pickle, so a list survives
// the round trip in the same order.
SeedList seed_list(std::vector<Point2> const& points) {
    SeedList seeds;
    seeds.reserve(points.size());
    for (Point2 const p : points) seeds.emplace_back(p.x, p.y);
    return seeds;
}

// The state a pickle keeps: (distance in domain units, ratio or None for the
// mode's own, sampling step, integration step, mode, seeds in domain units,
// integration direction).
py::tuple state_of(run::PlacementParameters const& p) {
    // Stores the optional itself, not ratio(), which would fill in the mode's own value.
    // Parameters made without a ratio thus pickle None and come back still unset, while a given
    // 1.6 comes back as given. The py::object wrappers give both arms of the conditional one type.
    py::object const ratio = p.saturation_ratio ? py::object(py::float_(*p.saturation_ratio)) : py::object(py::none());
    // from_state reads these by position and tells the forms apart by size, so a change in order
    // or count here has to be matched there.
    return py::make_tuple(p.separating_distance, ratio, p.sampling_step, p.integration_step, run::mode_name(p.mode),
                          seed_list(p.seeds), run::direction_name(p.direction));
}

// A state handed back from a pickle, checked as if it were new. The
// conversions raise TypeError for what is not a number or a string.
run::PlacementParameters from_state(py::tuple const& t) {
    // Five values: a state pickled before seeds and directions.
    if (t.size() != 5 && t.size() != 7) throw py::value_error("placement parameters are a tuple of 7 values");
    // Tested before any conversion because py::float_ is more lenient: it would turn a sampling
    // step of 2.5, or the string "2", into a number without complaint. The mode must be a real
    // str, as the cast to std::string would take bytes too.
    if (!py::isinstance<py::int_>(t[2]) || !py::isinstance<py::str>(t[4]))
        throw py::type_error("placement parameters are (distance, ratio, sampling step, integration step, mode)");
    run::ParameterRequest request;
    request.separating_distance = run::given(py::float_(t[0]).cast<double>());
    // None leaves the ratio unset, so the mode's own applies again after loading.
    if (!t[1].is_none()) request.saturation_ratio = run::given(py::float_(t[1]).cast<double>());
    request.sampling_step = run::given(py::float_(t[2]).cast<double>());
    request.integration_step = run::given(py::float_(t[3]).cast<double>());
    request.mode = t[4].cast<std::string>();
    // A five-value state skips this block and leaves seeds and direction as a fresh request has
    // them.
    if (t.size() == 7) {
        request.seeds = points_of(t[5].cast<SeedList>());
        request.integration_direction = t[6].cast<std::string>();
    }
    // No field is passed because the state already holds its distance and seeds in domain units;
    // reading them in a field's own units would convert them a second time.
    return checked(request, nullptr);
}

// The option setters report failure by a non-empty message and success by an empty one; this turns
// the former into an exception, so callers need no test of their own.
void take(std::string const& error) {
    if (!error.empty()) throw py::value_error(in_python_words(error));
}

}  // namespace

void bind_parameters(py::module_& m) {
    py::class_<run::PlacementParameters>(m, "Parameters",
                                         "Checked placement parameters, lengths in the engine's domain units.")
        .def(py::init([](RegularGridField const* field, std::optional<double> separating_distance,
                         std::optional<double> separating_percent, std::optional<double> saturation_ratio,
                         double sampling_step, double integration_step, std::string mode,
                         std::optional<SeedList> const& start_points, std::string integration_direction) {
                 run::ParameterRequest request;
                 // Distance and percentage are both handed on as given, even when both or neither
                 // are set; nothing here picks between them.
                 request.separating_distance = given_if(separating_distance);
                 request.separating_percent = given_if(separating_percent);
                 request.saturation_ratio = given_if(saturation_ratio);
                 // Taken as a double in the signature, so a fraction such as 1.5 reaches the
                 // parameter check instead of failing pybind11's argument conversion with a
                 // TypeError.
                 request.sampling_step = run::given(sampling_step);
                 request.integration_step = run::given(integration_step);
                 request.mode = std::move(mode);
                 if (start_points) request.seeds = points_of(*start_points);
                 request.integration_direction = std::move(integration_direction);
                 return checked(request, field);
             }),
             "field"_a = py::none(), py::kw_only(), "separating_distance"_a = py::none(),
             "separating_percent"_a = py::none(), "saturation_ratio"_a = py::none(), "sampling_step"_a = 1.0,
             "integration_step"_a = 1.0, "mode"_a = "classic", "start_points"_a = py::none(),
             "integration_direction"_a = "both",
             "Checks the values against corvane-place's ranges; the distance and the start points are in the "
             "field's own units (domain units without a field or for one without a frame). ValueError names the "
             "argument.")
        .def_property_readonly(
            "separating_distance", [](run::PlacementParameters const& p) { return p.separating_distance; },
            "In domain units.")
        .def_property_readonly("separating_percent", &run::PlacementParameters::separating_percent,
                               "In per cent of the domain's longer side.")
        .def_property_readonly("saturation_ratio", &run::PlacementParameters::ratio,
                               "The ratio the placement runs at: the one given, or the mode's own.")
        .def_property_readonly("sampling_step", [](run::PlacementParameters const& p) { return p.sampling_step; })
        .def_property_readonly("integration_step", [](run::PlacementParameters const& p) { return p.integration_step; })
        .def_property_readonly("mode", [](run::PlacementParameters const& p) { return run::mode_name(p.mode); })
        .def_property_readonly(
            "seeds", [](run::PlacementParameters const& p) { return seed_list(p.seeds); },
            "The start points as (x, y) in domain units.")
        .def_property_readonly("integration_direction",
                               [](run::PlacementParameters const& p) { return run::direction_name(p.direction); })
        .def("__eq__", [](run::PlacementParameters const& a, run::PlacementParameters const& b) { return a == b; })
        .def(py::pickle(&state_of, &from_state));
}

void bind_figure_options(py::module_& m) {
    py::class_<run::FigureOptions>(m, "FigureOptions", "The style of the figures, checked as it is made.")
        .def(py::init([](bool taper, std::optional<double> width, std::optional<std::string> const& background,
                         std::optional<double> line_width, std::optional<std::string> const& color,
                         std::optional<std::string> const& color_by, std::optional<std::string> const& colormap,
                         std::optional<std::pair<double, double>> range, bool colorbar, bool arrows,
                         std::optional<double> arrow_spacing, bool axes, std::optional<std::string> const& xlabel,
                         std::optional<std::string> const& ylabel, std::optional<std::string> const& title,
                         std::optional<std::string> const& mask_color, std::optional<std::string> const& colorbar_label,
                         std::optional<std::string> const& line_width_by,
                         std::optional<std::pair<double, double>> line_width_range) {
                 // Built as a local and returned only at the end, so a throw on the way leaves no
                 // half-set object in Python.
                 run::FigureOptions options;
                 // The flags can only switch something on: False makes no call and leaves the
                 // option as constructed.
                 if (taper) options.set_taper();
                 if (colorbar) options.set_colorbar();
                 if (arrows) options.set_arrows();
                 if (axes) options.set_axes();
                 // The first bad value ends the construction, so with several bad ones the order
                 // of these calls, not that of the keywords, decides which is reported: a bad
                 // width and a bad color give the error for width.
                 if (width) take(options.set_width(run::given(*width)));
                 if (line_width) take(options.set_line_width(run::given(*line_width)));
                 if (arrow_spacing) take(options.set_arrow_spacing(run::given(*arrow_spacing)));
                 if (background) take(options.set_background(*background));
                 if (color) take(options.set_colour(*color));
                 // A placement's save has its field, not the file it came
                 // from: the quantity is the magnitude.
                 for (auto const& [name, quantity] :
                      {std::pair{"color_by", &color_by}, {"line_width_by", &line_width_by}})
                     if (*quantity && *quantity != "magnitude")
                         throw py::value_error(std::string(name) + " must be magnitude, got '" + **quantity + "'");
                 // Past the loop above, a quantity that is set can only be "magnitude".
                 if (color_by) take(options.set_colour_by(*color_by));
                 if (line_width_by) take(options.set_line_width_by(*line_width_by));
                 if (colormap) take(options.set_colormap(*colormap));
                 // Both ends go in with one call, in the order of the Python pair; whether they
                 // fit together is left to the setter.
                 if (range) take(options.set_range(run::given(range->first), run::given(range->second)));
                 if (line_width_range)
                     take(options.set_line_width_range(run::given(line_width_range->first),
                                                       run::given(line_width_range->second)));
                 if (xlabel) take(options.set_x_label(*xlabel));
                 if (ylabel) take(options.set_y_label(*ylabel));
                 if (title) take(options.set_title(*title));
                 if (mask_color) take(options.set_mask_colour(*mask_color));
                 if (colorbar_label) take(options.set_colorbar_label(*colorbar_label));
                 // Comes last since it looks at the options together, which makes sense only once
                 // every keyword has been applied.
                 take(options.check());
                 return options;
             }),
             py::kw_only(), "taper"_a = false, "width"_a = py::none(), "background"_a = py::none(),
             "line_width"_a = py::none(), "color"_a = py::none(), "color_by"_a = py::none(), "colormap"_a = py::none(),
             "range"_a = py::none(), "colorbar"_a = false, "arrows"_a = false, "arrow_spacing"_a = py::none(),
             "axes"_a = false, "xlabel"_a = py::none(), "ylabel"_a = py::none(), "title"_a = py::none(),
             "mask_color"_a = py::none(), "colorbar_label"_a = py::none(), "line_width_by"_a = py::none(),
             "line_width_range"_a = py::none(),
             "corvane-place's figure options by their keywords; ValueError names the keyword of a bad value.")
        .def_property_readonly("styled", &run::FigureOptions::styled,
                               "Whether an option other than taper asks for a style.");
}

}  // namespace corvane::python
