#include "python/src/field_arrays.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvane::python {

namespace py = pybind11;

namespace {

// What the core holds at most: its counts and indices are 32-bit.
constexpr std::int64_t max_nodes = std::numeric_limits<std::int32_t>::max();

// Coordinates may wander from the uniform grid by this fraction of the
// spacing: enough for float32 coordinates, far too little for a grid that is
// really stretched.
constexpr double uniformity_tolerance = 1e-3;

std::string number_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string shape_text(py::array const& array) {
    std::string text = "(";
    for (py::ssize_t k = 0; k < array.ndim(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(array.shape(k));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

std::string plural(std::int64_t n, char const* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Anything NumPy can read as an array of real numbers (integers too; not
// booleans, complex numbers, strings or objects), in its own dtype.
py::array real_array(py::handle object, char const* name) {
    py::array array = py::array::ensure(object);
    if (!array)
        throw py::type_error(std::string(name) + " must be an array of real numbers, got " +
                             std::string(py::str(py::type::handle_of(object).attr("__name__"))));
    char const kind = array.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw py::type_error(std::string(name) + " must hold real numbers, got dtype " +
                             std::string(py::str(array.dtype())));
    return array;
}

// The same array as float64 in C order: itself when it is one already.
py::array_t<double> as_float64(py::array const& array) {
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
}

// The coordinates of one axis: node indices when not given, else checked to
// be finite, increasing and evenly spaced. Returns {origin, spacing}.
struct AxisFrame {
    double origin = 0.0;
    double spacing = 1.0;
};

AxisFrame axis_frame(py::handle object, char const* name, std::int64_t nodes, char const* nodes_name) {
    if (object.is_none()) return {};
    py::array const raw = real_array(object, name);
    if (raw.ndim() != 1 || raw.shape(0) != nodes)
        throw py::value_error(std::string(name) + " must be 1-D with one value per " + nodes_name + " of u (" +
                              std::to_string(nodes) + "), got shape " + shape_text(raw));
    py::array_t<double> const values = as_float64(raw);
    double const* c = values.data();
    for (std::int64_t k = 0; k < nodes; ++k)
        if (!std::isfinite(c[k]))
            throw py::value_error(std::string(name) + "[" + std::to_string(k) + "] is not a finite number (" +
                                  number_text(c[k]) + ")");
    double const spacing = (c[nodes - 1] - c[0]) / static_cast<double>(nodes - 1);
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        throw py::value_error(std::string(name) + " must increase from " + name + "[0] = " + number_text(c[0]) +
                              " to " + name + "[" + std::to_string(nodes - 1) + "] = " + number_text(c[nodes - 1]));
    std::int64_t worst = 0;
    double worst_deviation = 0.0;
    for (std::int64_t k = 0; k < nodes; ++k) {
        double const deviation = std::fabs(c[k] - (c[0] + static_cast<double>(k) * spacing));
        if (deviation > worst_deviation) {
            worst = k;
            worst_deviation = deviation;
        }
    }
    if (worst_deviation > uniformity_tolerance * spacing)
        throw py::value_error(std::string(name) + " is not evenly spaced: " + name + "[" + std::to_string(worst) +
                              "] = " + number_text(c[worst]) + " lies " + number_text(worst_deviation) +
                              " from the uniform grid's " + number_text(c[0] + static_cast<double>(worst) * spacing) +
                              " (spacing " + number_text(spacing) + ")");
    return {c[0], spacing};
}

std::string node_text(char const* name, std::int64_t k, std::int64_t nx) {
    return std::string(name) + "[" + std::to_string(k / nx) + ", " + std::to_string(k % nx) + "]";
}

std::shared_ptr<RegularGridField> make_core_field(std::vector<Vector2> samples, std::int32_t nx, std::int32_t ny,
                                                        AxisFrame fx, AxisFrame fy,
                                                        std::vector<std::uint8_t> node_mask) {
    bool const indices = fx.origin == 0.0 && fx.spacing == 1.0 && fy.origin == 0.0 && fy.spacing == 1.0;
    if (!indices || !node_mask.empty())
        throw py::value_error("coordinates and masked nodes are not available in this build");
    return std::make_shared<RegularGridField>(std::move(samples), nx, ny);
}

} // namespace

ArrayField field_from_arrays(py::handle u_object, py::handle v_object, py::handle x, py::handle y,
                             py::handle mask_object) {
    py::array const u_raw = real_array(u_object, "u");
    py::array const v_raw = real_array(v_object, "v");
    if (u_raw.ndim() != 2)
        throw py::value_error("u must be a 2-D array of shape (ny, nx), got shape " + shape_text(u_raw));
    if (v_raw.ndim() != 2 || v_raw.shape(0) != u_raw.shape(0) || v_raw.shape(1) != u_raw.shape(1))
        throw py::value_error("v must have the shape of u, " + shape_text(u_raw) + ", got " + shape_text(v_raw));
    std::int64_t const ny = u_raw.shape(0);
    std::int64_t const nx = u_raw.shape(1);
    // As the .vec reader says it.
    if (nx < 2 || ny < 2)
        throw py::value_error(std::string("the number of ") + (nx < 2 ? "columns" : "rows") + " is " +
                              std::to_string(nx < 2 ? nx : ny) + ", but a field needs at least 2 columns and 2 rows");
    if (nx > max_nodes / ny)
        throw py::value_error(plural(nx, "column") + " by " + plural(ny, "row") + " make more pairs than the " +
                              std::to_string(max_nodes) + " a field can hold");

    AxisFrame const fx = axis_frame(x, "x", nx, "column");
    AxisFrame const fy = axis_frame(y, "y", ny, "row");

    py::array_t<bool> mask;
    if (!mask_object.is_none()) {
        py::array const raw = py::array::ensure(mask_object);
        if (!raw) throw py::type_error("mask must be an array of booleans");
        char const kind = raw.dtype().kind();
        if (kind != 'b' && kind != 'i' && kind != 'u')
            throw py::type_error("mask must hold booleans, got dtype " + std::string(py::str(raw.dtype())));
        if (raw.ndim() != 2 || raw.shape(0) != ny || raw.shape(1) != nx)
            throw py::value_error("mask must have the shape of u, " + shape_text(u_raw) + ", got " +
                                  shape_text(raw));
        mask = py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(raw);
    } else {
        mask = py::array_t<bool>({ny, nx});
        std::fill_n(mask.mutable_data(), nx * ny, false);
    }

    ArrayField result{nullptr, as_float64(u_raw), as_float64(v_raw), std::move(mask)};
    if (!result.u || !result.v || !result.mask) throw py::error_already_set();
    // Writing NaN nodes into the mask must not change the caller's mask.
    if (result.mask.ptr() == mask_object.ptr()) result.mask = result.mask.attr("copy")();
    std::size_t const n = static_cast<std::size_t>(nx * ny);
    double const* u = result.u.data();
    double const* v = result.v.data();
    bool* masked = result.mask.mutable_data();

    std::vector<Vector2> samples;
    std::vector<std::uint8_t> node_mask;
    std::int64_t infinite = -1;
    char const* infinite_name = "u";
    {
        py::gil_scoped_release const release;
        samples.resize(n);
        bool any_masked = false;
        double const nan = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t k = 0; k < n; ++k) {
            bool const off = masked[k] || std::isnan(u[k]) || std::isnan(v[k]);
            masked[k] = off;
            any_masked = any_masked || off;
            samples[k] = off ? Vector2(nan, nan) : Vector2(u[k], v[k]);
            if (!off && infinite < 0 && (std::isinf(u[k]) || std::isinf(v[k]))) {
                infinite = static_cast<std::int64_t>(k);
                infinite_name = std::isinf(u[k]) ? "u" : "v";
            }
        }
        if (any_masked && infinite < 0) node_mask.assign(masked, masked + n);
    }
    if (infinite >= 0) {
        double const value = infinite_name[0] == 'u' ? u[infinite] : v[infinite];
        throw py::value_error(node_text(infinite_name, infinite, nx) + " is not a finite number (" +
                              number_text(value) + "); NaN or mask marks a masked node");
    }
    result.field = make_core_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny),
                                   fx, fy, std::move(node_mask));
    return result;
}

std::shared_ptr<RegularGridField> field_from_state(py::handle u, py::handle v, py::handle mask,
                                                         py::handle frame) {
    if (!frame.is_none()) throw py::value_error("fields with a frame are not available in this build");
    return field_from_arrays(u, v, py::none(), py::none(), mask).field;
}

py::tuple field_samples(RegularGridField const& field) {
    py::ssize_t const nx = field.x_samples();
    py::ssize_t const ny = field.y_samples();
    py::array_t<double> u({ny, nx});
    py::array_t<double> v({ny, nx});
    py::array_t<bool> mask({ny, nx});
    {
        py::gil_scoped_release const release;
        std::vector<Vector2> const& samples = field.samples();
        double* pu = u.mutable_data();
        double* pv = v.mutable_data();
        bool* pm = mask.mutable_data();
        for (std::size_t k = 0; k < samples.size(); ++k) {
            pu[k] = samples[k].x;
            pv[k] = samples[k].y;
            pm[k] = std::isnan(samples[k].x) || std::isnan(samples[k].y);
        }
    }
    return py::make_tuple(u, v, mask);
}

py::tuple field_coordinates(RegularGridField const& field) {
    py::ssize_t const nx = field.x_samples();
    py::ssize_t const ny = field.y_samples();
    py::array_t<double> x(nx);
    py::array_t<double> y(ny);
    // Without a frame the coordinates are the nodes' places in the domain.
    double const dx = field.width() / static_cast<double>(nx - 1);
    double const dy = field.height() / static_cast<double>(ny - 1);
    double* px = x.mutable_data();
    double* py_ = y.mutable_data();
    for (py::ssize_t i = 0; i < nx; ++i) px[i] = static_cast<double>(i) * dx;
    for (py::ssize_t j = 0; j < ny; ++j) py_[j] = static_cast<double>(j) * dy;
    return py::make_tuple(x, y);
}

py::object field_frame(RegularGridField const&) { return py::none(); }

} // namespace corvane::python
