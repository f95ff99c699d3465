// The corvane._corvane extension: the core's field, placement and writers
// for the corvane package, which gives them their Python form. Everything
// here checks what it is given, so that no call from Python can crash the
// interpreter, and drops the GIL wherever it runs long.

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "field/bounded_read.h"
#include "field/domain_units.h"
#include "field/regular_grid_field.h"
#include "formats/read_field.h"
#include "geographic/sinusoidal_view.h"
#include "python/src/bound_values.h"
#include "python/src/door_words.h"
#include "python/src/field_arrays.h"
#include "python/src/line_arrays.h"
#include "python/src/paths.h"
#include "python/src/placement_binding.h"
#include "python/src/segment_styles.h"
#include "python/src/series_binding.h"
#include "python/src/signal_check.h"
#include "run/field_input.h"

namespace py = pybind11;
using namespace py::literals;
using namespace corvane;
using namespace corvane::python;

namespace {

using SharedField = std::shared_ptr<RegularGridField>;  // never changed once made

// The holder is a shared_ptr so that one field can belong to several Python objects and placements
// at once. filled_field therefore copies a field before it writes, which lets code without the GIL
// go on reading the first one.
void bind_field(py::module_& m) {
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

    m.def(
        "filled_field",
        [](SharedField const& field, double widest) -> py::tuple {
            // The width comes as a double so that a fraction such as 2.5 reaches this check and
            // gets its ValueError; for an integer parameter pybind11 would refuse it with a
            // TypeError. The check has to stand before the cast below, because converting a NaN or
            // a number beyond int32_t is undefined.
            if (std::string const error = run::fill_gaps_error("fill_gaps", run::given(widest)); !error.empty())
                raise_error(PyExc_ValueError, error);
            run::FieldPreparation const preparation{static_cast<std::int32_t>(widest)};
            // With a width of 0 or a field without a mask there is nothing to fill, so the very
            // same field goes back with a count of 0 and no copy is made.
            if (preparation.fill_gaps == 0 || !field->has_mask()) return py::make_tuple(field, 0);
            // prepare_field writes into the field it is given, so it gets a copy: the first one
            // may be in use by other Python objects or by a placement running without the GIL.
            auto filled = std::make_shared<RegularGridField>(*field);
            std::size_t count = 0;
            {
                // The block touches only C++ data, which is what allows it to run without the GIL.
                // count lives outside because the tuple must be built after the closing brace has
                // taken the GIL back.
                py::gil_scoped_release const release;
                count = run::prepare_field(*filled, preparation);
            }
            // Gaps wider than the limit stay, so a masked field can come through with nothing
            // filled. The copy is then dropped and the caller gets its own field back.
            if (count == 0) return py::make_tuple(field, 0);
            return py::make_tuple(SharedField(std::move(filled)), count);
        },
        "field"_a, "fill_gaps"_a,
        "(GridField, nodes filled): the field with its masked gaps up to fill_gaps nodes wide filled, or the same "
        "field when none is; ValueError for a width that is not a whole number from 0 to 100.");

    m.def("field_from_state", &field_from_state, "u"_a, "v"_a, "mask"_a, "frame"_a,
          "The field of these arrays and frame (None: the domain follows the sample counts, as for .vec).");
}

// Streamlines as (n, 2) arrays of domain units, as PlacementRun hands them.
std::vector<std::vector<Point2>> streamlines_of(py::list const& arrays) {
    std::vector<std::vector<Point2>> streamlines;
    streamlines.reserve(arrays.size());
    for (py::handle item : arrays) {
        // ensure converts where it must, so a list such as [[1, 2], [3, 4]] becomes a row-by-row
        // block of doubles 1, 2, 3, 4. On failure it returns an empty handle and clears the Python
        // error, so the test for that has to come before ndim and shape.
        auto const array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(item);
        if (!array || array.ndim() != 2 || array.shape(1) != 2)
            throw py::value_error("a streamline must be an (n, 2) array of numbers");
        // The line is made with its n points at once and filled in place; an array of shape (0, 2)
        // gives an empty line, so later lines keep their index.
        std::vector<Point2>& line = streamlines.emplace_back(static_cast<std::size_t>(array.shape(0)));
        double const* in = array.data();
        for (Point2& p : line) {
            p = {in[0], in[1]};
            in += 2;
        }
    }
    return streamlines;
}

void bind_geographic(py::module_& m) {
    m.def(
        "sinusoidal_view",
        [](SharedField const& lon_lat) {
            // Python's None arrives as an empty shared_ptr, so it is refused before the
            // dereference below.
            if (!lon_lat) throw py::value_error("a view needs a field");
            geographic::SinusoidalView view;
            {
                py::gil_scoped_release const release;
                view = geographic::sinusoidal_view(*lon_lat);
            }
            // A view that could not be made tests false and carries a message, so this comes
            // before its field is moved out.
            if (!view) throw py::value_error("geographic=True: " + view.error);
            return py::make_tuple(SharedField(std::move(view.field)), view.central_longitude);
        },
        "field"_a, "(GridField of the sinusoidal view, its middle meridian) of a lon/lat field.");
    m.def(
        "lon_lat_streamlines",
        [](SharedField const& lon_lat, SharedField const& view, double central_longitude, py::list const& lines) {
            if (!lon_lat || !view) throw py::value_error("streamlines need both fields");
            std::vector<std::vector<Point2>> const mapped =
                geographic::streamlines_on(*lon_lat, *view, central_longitude, streamlines_of(lines));
            py::list arrays;
            for (std::vector<Point2> const& line : mapped) {
                // Both extents need the type ssize_t for the braces to form a shape. The new
                // array's memory is not initialised; the loop fills all of it, row by row: 3
                // points make shape (3, 2) and take 6 writes.
                py::array_t<double> array({static_cast<py::ssize_t>(line.size()), py::ssize_t{2}});
                double* out = array.mutable_data();
                for (Point2 const& p : line) {
                    *out++ = p.x;
                    *out++ = p.y;
                }
                arrays.append(std::move(array));
            }
            return arrays;
        },
        "field"_a, "view"_a, "central_longitude"_a, "streamlines"_a,
        "Streamlines in the view's domain units, in the lon/lat field's domain units.");
}

void bind_reading(py::module_& m) {
    m.def(
        "read_field",
        [](std::string const& path, std::string format, std::string u_name, std::string v_name, std::string array_name,
           std::vector<std::pair<std::string, long>> indices, std::string series_dimension, long series_index,
           double fill_gaps) -> py::tuple {
            // Path, width and environment are checked in turn before the read starts, so that a
            // bad one is named even when the file is missing too.
            checked_path(path);
            if (std::string const error = run::fill_gaps_error("fill_gaps", run::given(fill_gaps)); !error.empty())
                raise_error(PyExc_ValueError, error);
            if (std::string const error = input_limit_environment_error(); !error.empty())
                raise_error(PyExc_ValueError, error);
            // A read asks only between chunks and when a signal broke off a
            // wait for input, which must not be passed over: it waits on.
            SignalCheck interruption(std::chrono::milliseconds{0});
            formats::ReadOptions options;
            options.format = std::move(format);
            options.u_name = std::move(u_name);
            options.v_name = std::move(v_name);
            options.array_name = std::move(array_name);
            options.indices = std::move(indices);
            options.series_dimension = std::move(series_dimension);
            options.series_index = series_index;
            // The read asks this from inside the block without the GIL, so interruption must
            // outlive it; being declared before options and input, it is destroyed after them.
            options.interrupted = interruption.function();
            run::FieldInput input;
            {
                py::gil_scoped_release const release;
                input = run::read_field_input(path, options, {static_cast<std::int32_t>(fill_gaps)});
            }
            // Asked before the input is looked at: a read broken off by Ctrl+C may also come back
            // as failed, and KeyboardInterrupt must win over that error.
            interruption.raise_if_interrupted();
            // Only a failure marked unreadable becomes OSError; every other one, such as an option
            // the format does not take, is a ValueError.
            if (!input)
                raise_error(input.failure == run::FieldInput::Failure::unreadable ? PyExc_OSError : PyExc_ValueError,
                            in_python_words(input.error));
            return py::make_tuple(SharedField(std::move(input.field)), input.format, input.series_length);
        },
        "path"_a, "format"_a = "", "u"_a = "", "v"_a = "", "array"_a = "", "indices"_a = py::list(),
        "series_dimension"_a = "", "series_index"_a = -1, "fill_gaps"_a = 0.0,
        "Reads a field file (its path as bytes), or frame series_index of a series in it, and fills its masked gaps "
        "up to fill_gaps nodes wide: (GridField, format name, the series' frames or 0). OSError with the reader's "
        "message, "
        "ValueError for an option the format does not take or a bad fill_gaps, "
        "KeyboardInterrupt when Ctrl+C stops the read.");
}

}  // namespace

PYBIND11_MODULE(_corvane, m) {
    m.doc() = "The corvane core library; use the corvane package rather than this module.";
    m.attr("__version__") = CORVANE_VERSION;
    m.attr("domain_long_side") = domain_long_side;
    // GridField is registered first because pybind11 writes the types into a function's signature
    // when it is defined, and a class not yet known then would show under its C++ name in the help
    // text.
    bind_field(m);
    bind_reading(m);
    bind_geographic(m);
    bind_line_arrays(m);
    bind_segment_styles(m);
    bind_parameters(m);
    bind_figure_options(m);
    bind_placement_run(m);
    bind_series(m);
}
