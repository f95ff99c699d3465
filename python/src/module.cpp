// The corvane._corvane extension: the core's field, placement and writers
// for the corvane package, which gives them their Python form. Everything
// here checks what it is given, so that no call from Python can crash the
// interpreter, and drops the GIL wherever it runs long.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"
#include "placement/quality_report.h"
#include "python/src/field_arrays.h"
#include "python/src/parameters.h"
#include "python/src/placement_run.h"
#include "python/src/placement_save.h"

namespace py = pybind11;
using namespace py::literals;
using namespace corvane;
using namespace corvane::python;

namespace {

using SharedField = std::shared_ptr<RegularGridField>;  // never changed once made

// A call on a placement that runs without the GIL holds it in use, so that
// another thread's call on the same placement (a step that changes it, or a
// read that would see it change) is refused rather than left to race. The
// flag is only read and written with the GIL held.
class InUse {
public:
    explicit InUse(PlacementRun const& run) : run_(run) {
        check_free(run);
        run_.in_use = true;
    }
    InUse(InUse const&) = delete;
    InUse& operator=(InUse const&) = delete;
    ~InUse() { run_.in_use = false; }

    static void check_free(PlacementRun const& run) {
        if (run.in_use) throw std::runtime_error("this placement is in use by another thread");
    }

private:
    PlacementRun const& run_;
};

[[noreturn]] void raise_os_error(std::string const& message) {
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
}

// Streamlines as (n, 2) float64 arrays, from number `first` on, in the
// field's own coordinates or in domain units.
py::list streamline_arrays(PlacementRun const& run, std::size_t first, bool domain_units) {
    InUse::check_free(run);
    std::vector<Streamline> const& streamlines = run.streamlines();
    py::list list;
    for (std::size_t k = first; k < streamlines.size(); ++k) {
        Streamline const& line = streamlines[k];
        py::array_t<double> array({static_cast<py::ssize_t>(line.size()), py::ssize_t{2}});
        double* out = array.mutable_data();
        RegularGridField const& field = run.field();
        for (Point2 const& p : line) {
            Point2 const q = domain_units ? p : field.domain_to_data(p);
            *out++ = q.x;
            *out++ = q.y;
        }
        list.append(std::move(array));
    }
    return list;
}

// Streamlines handed back from a pickle, checked: (n, 2) arrays of finite
// numbers inside the domain.
std::vector<Streamline> streamlines_from(py::list const& arrays, RegularGridField const& field) {
    std::vector<Streamline> streamlines;
    streamlines.reserve(arrays.size());
    for (py::handle item : arrays) {
        auto const array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(item);
        if (!array || array.ndim() != 2 || array.shape(1) != 2)
            throw py::value_error("a streamline must be an (n, 2) array of numbers");
        Streamline line(static_cast<std::size_t>(array.shape(0)));
        double const* in = array.data();
        for (Point2& p : line) {
            p = {in[0], in[1]};
            in += 2;
            if (!field.is_in_domain(p)) throw py::value_error("a streamline point lies outside the domain");
        }
        streamlines.push_back(std::move(line));
    }
    return streamlines;
}

py::tuple parameter_tuple(PlacementParameters const& p) {
    return py::make_tuple(p.separating_distance, p.saturation_ratio, p.sampling_step, p.integration_step,
                          mode_name(p.mode));
}

// The figures by name, and the text corvane-place --report prints.
py::tuple report_of(PlacementRun const& run) {
    QualityReport report;
    {
        InUse const in_use(run);
        py::gil_scoped_release const release;
        report = run.report();
    }
    py::dict figures("lines"_a = report.lines, "mean_len"_a = report.mean_len, "short_frac"_a = report.short_frac,
                     "sp_med"_a = report.sp_med, "sp_p5"_a = report.sp_p5, "cov_max"_a = report.cov_max,
                     "cov_p99"_a = report.cov_p99, "dir_err"_a = report.dir_err, "self_close"_a = report.self_close);
    return py::make_tuple(figures, format_quality_report(report));
}

// Parameters handed back from a pickle, checked as if they were new. The
// conversions raise TypeError for what is not a number or a string.
PlacementParameters parameters_from(py::tuple const& t) {
    if (t.size() != 5) throw py::value_error("placement parameters are a tuple of 5 values");
    if (!py::isinstance<py::int_>(t[2]) || !py::isinstance<py::str>(t[4]))
        throw py::type_error("placement parameters are (distance, ratio, sampling step, integration step, mode)");
    ParameterRequest request;
    request.separating_distance = py::float_(t[0]).cast<double>();
    request.saturation_ratio = py::float_(t[1]).cast<double>();
    request.sampling_step = py::float_(t[2]).cast<double>();
    request.integration_step = py::float_(t[3]).cast<double>();
    request.mode = t[4].cast<std::string>();
    return checked_parameters(request, nullptr);
}

}  // namespace

PYBIND11_MODULE(_corvane, m) {
    m.doc() = "The corvane core library; use the corvane package rather than this module.";

    py::class_<RegularGridField, SharedField>(m, "GridField",
                                              "A vector field on a regular grid, as the engine holds it.")
        .def_property_readonly("x_samples", &RegularGridField::x_samples)
        .def_property_readonly("y_samples", &RegularGridField::y_samples)
        .def_property_readonly("width", &RegularGridField::width, "The domain's width in domain units.")
        .def_property_readonly("height", &RegularGridField::height, "The domain's height in domain units.")
        .def_property_readonly("frame", &field_frame, "(origin_x, origin_y, spacing_x, spacing_y), or None.")
        .def_property_readonly("data_units_per_domain_unit", &RegularGridField::data_units_per_domain_unit,
                               "The field's own units per domain unit (1 without a frame).")
        .def("samples", &field_samples, "(u, v, mask) of shape (ny, nx), u and v NaN where masked.")
        .def("coordinates", &field_coordinates, "(x, y): the nodes in the field's own coordinates.");

    m.def(
        "field_from_arrays",
        [](py::handle u, py::handle v, py::handle x, py::handle y, py::handle mask) {
            ArrayField made = field_from_arrays(u, v, x, y, mask);
            return py::make_tuple(made.field, made.u, made.v, made.mask);
        },
        "u"_a, "v"_a, "x"_a = py::none(), "y"_a = py::none(), "mask"_a = py::none(),
        "Checks the arrays and makes the field: (GridField, u, v, mask).");

    m.def("field_from_state", &field_from_state, "u"_a, "v"_a, "mask"_a, "frame"_a,
          "The field of these arrays and frame (None: the domain follows the sample counts, as for .vec).");

    m.def(
        "read_field",
        [](std::string const& path, std::string format, std::string u_name, std::string v_name, std::string array_name,
           std::vector<std::pair<std::string, long>> indices) -> py::tuple {
            formats::ReadOptions const options{std::move(format),     std::move(u_name),  std::move(v_name),
                                               std::move(array_name), std::move(indices), {}};
            formats::FieldReadResult read;
            {
                py::gil_scoped_release const release;
                read = formats::read_field(path, options);
            }
            if (!read) raise_os_error(read.error);
            return py::make_tuple(SharedField(std::move(read.field)), read.format);
        },
        "path"_a, "format"_a = "", "u"_a = "", "v"_a = "", "array"_a = "", "indices"_a = py::list(),
        "Reads a field file: (GridField, format name). OSError with the reader's message.");

    m.def(
        "checked_parameters",
        [](RegularGridField const& field, std::optional<double> separating_distance,
           std::optional<double> separating_percent, std::optional<double> saturation_ratio, double sampling_step,
           double integration_step, std::string mode) {
            ParameterRequest const request{separating_distance, separating_percent, saturation_ratio,
                                           sampling_step,       integration_step,   std::move(mode)};
            return parameter_tuple(checked_parameters(request, &field));
        },
        "field"_a, "separating_distance"_a, "separating_percent"_a, "saturation_ratio"_a, "sampling_step"_a,
        "integration_step"_a, "mode"_a,
        "The parameters checked against corvane-place's ranges, as a tuple in domain units.");

    py::class_<PlacementRun>(m, "PlacementRun", "The placement engine on one field.")
        .def(py::init([](SharedField field, py::tuple parameters, bool first_streamline_only) {
                 if (!field) throw py::value_error("a placement needs a field");
                 PlacementParameters const checked = parameters_from(parameters);
                 py::gil_scoped_release const release;
                 return std::make_unique<PlacementRun>(std::move(field), checked, first_streamline_only);
             }),
             "field"_a, "parameters"_a, "first_streamline_only"_a,
             "Runs the whole placement, or only its first streamline, without the GIL.")
        .def_static(
            "restored",
            [](SharedField field, py::tuple parameters, py::list streamlines) {
                if (!field) throw py::value_error("a placement needs a field");
                PlacementParameters const checked = parameters_from(parameters);
                return std::make_unique<PlacementRun>(field, checked, streamlines_from(streamlines, *field));
            },
            "field"_a, "parameters"_a, "streamlines"_a, "A finished placement of these domain-unit streamlines.")
        .def("next_streamline",
             [](PlacementRun& run) {
                 InUse const in_use(run);
                 py::gil_scoped_release const release;
                 return run.next_streamline();
             })
        .def_property_readonly("finished",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.finished();
                               })
        .def_property_readonly("steps",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.steps();
                               })
        .def_property_readonly("count",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.streamlines().size();
                               })
        .def_property_readonly("field", &PlacementRun::shared_field)
        .def_property_readonly("parameters", [](PlacementRun const& run) { return parameter_tuple(run.parameters()); })
        .def_property_readonly("placement_seconds",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.placement_seconds();
                               })
        .def(
            "streamlines",
            [](PlacementRun const& run, std::size_t first) { return streamline_arrays(run, first, false); },
            "first"_a = 0, "The streamlines from number `first` on, in the field's coordinates.")
        .def(
            "domain_streamlines", [](PlacementRun const& run) { return streamline_arrays(run, 0, true); },
            "The streamlines in domain units.")
        .def_property_readonly("domain",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   DomainRectangle const box = run.domain_geometry().domain;
                                   Point2 const low = run.field().domain_to_data(box.min_corner);
                                   Point2 const high = run.field().domain_to_data(box.max_corner);
                                   return py::make_tuple(low.x, high.x, low.y, high.y);
                               })
        .def("report", &report_of, "(figures by name, the text of corvane-place --report).")
        .def(
            "save",
            [](PlacementRun const& run, std::string const& path, std::vector<StyleOption> const& style,
               std::string const& coordinates) {
                InUse const in_use(run);
                save_placement(run, path, style, coordinates);
            },
            "path"_a, "style"_a, "coordinates"_a = "data",
            "Writes the file `path` as corvane-place -o would, with (keyword, [values]) style options.");
}
