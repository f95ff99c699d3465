/*
 * Converts between NumPy arrays and the core's grid fields in both directions. Going in, arguments
 * are checked for dtype and shape in their original form, converted to float64 in C order,
 * interleaved into one vector of samples and handed to the field's assembly. Coming out, samples,
 * coordinates and frame are written to new arrays and tuples. Arrays have shape (ny, nx) while the
 * core takes nx before ny, and both sides keep nodes row by row, so one flat index serves them
 * all. Long copies and the assembly release the GIL, after the Python objects they need have been
 * prepared.
 */
#include "python/src/field_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/field_assembly.h"

namespace corvane::python {

namespace py = pybind11;

namespace {

// Written as Python prints a tuple, so a 1-D shape keeps its trailing comma: five values give
// (5,), two rows of three give (2, 3).
std::string shape_text(py::array const& array) {
    std::string text = "(";
    for (py::ssize_t k = 0; k < array.ndim(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(array.shape(k));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// The arrays' name in the messages of the field's checks.
constexpr char const* arrays_name = "u and v";

// Anything NumPy can read as an array of real numbers (integers too; not
// booleans, complex numbers, strings or objects), in its own dtype.
py::array real_array(py::handle object, char const* name) {
    // ensure clears NumPy's own error and returns an empty handle on failure, which lets the test
    // below raise a message that names the argument.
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
    // Strided, transposed or integer input is converted here, so code that walks data() with a
    // flat index can rely on contiguous rows.
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
}

// The frame of one axis: node indices when not given, else the readers'
// checks (finite, increasing, uniformly spaced), with their messages.
formats::AxisFrame axis_frame(py::handle object, char const* name, std::int64_t nodes, char const* nodes_name) {
    if (object.is_none()) return {};
    py::array const raw = real_array(object, name);
    // The length is settled before the data is touched, because the span built below reads exactly
    // that many values.
    if (raw.ndim() != 1 || raw.shape(0) != nodes)
        throw py::value_error(std::string(name) + " must be 1-D with one value per " + nodes_name + " of u (" +
                              std::to_string(nodes) + "), got shape " + shape_text(raw));
    py::array_t<double> const values = as_float64(raw);
    formats::AxisFrame frame =
        formats::uniform_axis(std::span<double const>(values.data(), static_cast<std::size_t>(nodes)), name);
    // uniform_axis reports trouble through its error text and does not know about Python, so the
    // text becomes a ValueError here.
    if (!frame.error.empty()) throw py::value_error(frame.error);
    return frame;
}

// Samples and mask are taken by value and moved on, so a large grid is not copied again. The
// result is declared outside the inner block because it must outlive the stretch without the GIL;
// a failure is raised only after the GIL is held again.
std::shared_ptr<RegularGridField> assembled(std::vector<Vector2> samples, std::int32_t nx, std::int32_t ny,
                                            DataFrame frame, std::vector<std::uint8_t> node_mask) {
    formats::FieldReadResult made;
    {
        py::gil_scoped_release const release;
        made = formats::assemble_field(std::move(samples), nx, ny, frame, std::move(node_mask), arrays_name, "");
    }
    if (!made) throw py::value_error(made.error);
    return std::shared_ptr<RegularGridField>(std::move(made.field));
}

// The samples interleaved as the core keeps them; the caller holds the GIL
// for the arrays, the copy runs without it.
std::vector<Vector2> interleaved(py::array_t<double> const& u, py::array_t<double> const& v) {
    // The count comes from u alone and indexes v too, so both must already have passed
    // checked_shape and be in C order. With nx = 4, the node in row 1, column 2 is k = 1 * 4 + 2 =
    // 6 in u, v and the samples alike.
    std::size_t const n = static_cast<std::size_t>(u.size());
    double const* pu = u.data();
    double const* pv = v.data();
    py::gil_scoped_release const release;
    // On huge pages where the kernel gives them: a large grid's copy would
    // otherwise spend most of its time faulting in small pages.
    std::vector<Vector2> samples = formats::sample_buffer(n);
    for (std::size_t k = 0; k < n; ++k) samples[k] = {pu[k], pv[k]};
    return samples;
}

// The mask as the core takes it: one byte per node, 1 = masked.
std::vector<std::uint8_t> mask_bytes(py::array_t<bool> const& mask) {
    // Reads the mask as one flat run, which needs the C-order array that checked_mask returns;
    // true becomes 1 and false 0.
    bool const* m = mask.data();
    return std::vector<std::uint8_t>(m, m + mask.size());
}

// The field's mask as a new boolean array of shape (ny, nx). An empty byte vector in the field
// means that no node is masked, so it must not be indexed.
py::array_t<bool> mask_of(RegularGridField const& field) {
    py::array_t<bool> mask({static_cast<py::ssize_t>(field.y_samples()), static_cast<py::ssize_t>(field.x_samples())});
    std::vector<std::uint8_t> const& bytes = field.node_mask();
    bool* out = mask.mutable_data();
    if (bytes.empty()) {
        std::fill_n(out, mask.size(), false);  // most fields: no node masked
        return mask;
    }
    for (py::ssize_t k = 0; k < mask.size(); ++k) out[k] = bytes[static_cast<std::size_t>(k)] != 0;
    return mask;
}

// Returns (nx, ny), the reverse of NumPy's shape order: arrays of shape (3, 5) give {5, 3}. The
// number of dimensions is tested first, since shape(1) exists only for arrays with two.
std::pair<std::int64_t, std::int64_t> checked_shape(py::array const& u, py::array const& v) {
    if (u.ndim() != 2) throw py::value_error("u must be a 2-D array of shape (ny, nx), got shape " + shape_text(u));
    if (v.ndim() != 2 || v.shape(0) != u.shape(0) || v.shape(1) != u.shape(1))
        throw py::value_error("v must have the shape of u, " + shape_text(u) + ", got " + shape_text(v));
    std::int64_t const ny = u.shape(0);
    std::int64_t const nx = u.shape(1);
    // The grid limits are checked on the 64-bit counts, before the callers narrow them to 32 bits.
    if (std::string const problem =
            formats::check_grid_counts(static_cast<std::uint64_t>(nx), static_cast<std::uint64_t>(ny), 0, 0);
        !problem.empty())
        throw py::value_error(std::string(arrays_name) + ": " + problem);
    return {nx, ny};
}

// Integer masks are accepted as well as booleans, any nonzero value counting as masked, so 2 masks
// a node just as 1 does. Floating-point masks are refused. The shape is compared with u, which the
// callers have already checked.
py::array_t<bool> checked_mask(py::handle object, py::array const& u) {
    py::array const raw = py::array::ensure(object);
    if (!raw) throw py::type_error("mask must be an array of booleans");
    char const kind = raw.dtype().kind();
    if (kind != 'b' && kind != 'i' && kind != 'u')
        throw py::type_error("mask must hold booleans, got dtype " + std::string(py::str(raw.dtype())));
    if (raw.ndim() != 2 || raw.shape(0) != u.shape(0) || raw.shape(1) != u.shape(1))
        throw py::value_error("mask must have the shape of u, " + shape_text(u) + ", got " + shape_text(raw));
    return py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(raw);
}

}  // namespace

// Shapes are checked first because the axes and the mask are then measured against nx, ny and u.
// The converted arrays go into the result before the samples are copied from them, so the caller
// gets the very arrays the field was filled from.
ArrayField field_from_arrays(py::handle u_object, py::handle v_object, py::handle x, py::handle y,
                             py::handle mask_object) {
    py::array const u_raw = real_array(u_object, "u");
    py::array const v_raw = real_array(v_object, "v");
    auto const [nx, ny] = checked_shape(u_raw, v_raw);
    formats::AxisFrame const fx = axis_frame(x, "x", nx, "column");
    formats::AxisFrame const fy = axis_frame(y, "y", ny, "row");
    std::vector<std::uint8_t> node_mask;
    if (!mask_object.is_none()) node_mask = mask_bytes(checked_mask(mask_object, u_raw));

    ArrayField result{nullptr, as_float64(u_raw), as_float64(v_raw), {}};
    if (!result.u || !result.v) throw py::error_already_set();
    DataFrame const frame{fx.origin, fy.origin, fx.spacing, fy.spacing};
    result.field = assembled(interleaved(result.u, result.v), static_cast<std::int32_t>(nx),
                             static_cast<std::int32_t>(ny), frame, std::move(node_mask));
    // Read back from the finished field and not from the argument, so that it also shows the nodes
    // masked for their NaN samples.
    result.mask = mask_of(*result.field);
    return result;
}

// Rebuilds a field along one of two paths: with a frame it goes through the same assembly as new
// arrays, without one the field is constructed directly from samples and counts.
std::shared_ptr<RegularGridField> field_from_state(py::handle u_object, py::handle v_object, py::handle mask,
                                                   py::handle frame_object) {
    py::array const u_raw = real_array(u_object, "u");
    py::array const v_raw = real_array(v_object, "v");
    auto const [nx, ny] = checked_shape(u_raw, v_raw);
    py::array_t<double> const u = as_float64(u_raw);
    py::array_t<double> const v = as_float64(v_raw);
    if (!u || !v) throw py::error_already_set();
    std::vector<Vector2> samples = interleaved(u, v);
    std::vector<std::uint8_t> node_mask;
    if (!mask.is_none()) node_mask = mask_bytes(checked_mask(mask, u_raw));
    // This path bypasses assembled and drops the mask, so non-finite samples and masked nodes have
    // to be refused here. A mask that is all false passes.
    if (frame_object.is_none()) {
        // A .vec field: finite samples, no mask, the domain from the counts.
        for (Vector2 const& s : samples)
            if (!std::isfinite(s.x) || !std::isfinite(s.y))
                throw py::value_error("a field without a frame has only finite samples");
        for (std::uint8_t const masked : node_mask)
            if (masked != 0) throw py::value_error("a field without a frame has no masked nodes");
        return std::make_shared<RegularGridField>(std::move(samples), static_cast<std::int32_t>(nx),
                                                  static_cast<std::int32_t>(ny));
    }
    // The type test comes first, so len is asked only of a sequence, and it also justifies the
    // unchecked reinterpret_borrow below. Lists serve as well as tuples.
    if (!py::isinstance<py::sequence>(frame_object) || py::len(frame_object) != 4)
        throw py::value_error("a frame is (origin_x, origin_y, spacing_x, spacing_y)");
    py::sequence const values = py::reinterpret_borrow<py::sequence>(frame_object);
    // Converts as Python's float() does, so integers are accepted for origins and spacings.
    auto const number = [&](std::size_t k) { return py::float_(values[k]).cast<double>(); };
    DataFrame const frame{number(0), number(1), number(2), number(3)};
    return assembled(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), frame,
                     std::move(node_mask));
}

// The three arrays are created while the GIL is held; only their raw buffers are filled without
// it.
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
            // The mask is derived from the samples themselves: a NaN in either component marks the
            // node.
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
    // With a frame, where the nodes lie in the data; without one, their
    // places in the domain.
    DataFrame const frame = field.frame();
    // n nodes span n - 1 intervals, so a width of 10 over 5 columns gives a step of 2.5.
    double const dx = field.has_frame() ? frame.spacing_x : field.width() / static_cast<double>(nx - 1);
    double const dy = field.has_frame() ? frame.spacing_y : field.height() / static_cast<double>(ny - 1);
    double* px = x.mutable_data();
    double* py_ = y.mutable_data();
    // Each coordinate is computed from its index and not by repeated addition, so rounding does
    // not build up along the axis.
    for (py::ssize_t i = 0; i < nx; ++i) px[i] = frame.origin_x + static_cast<double>(i) * dx;
    for (py::ssize_t j = 0; j < ny; ++j) py_[j] = frame.origin_y + static_cast<double>(j) * dy;
    return py::make_tuple(x, y);
}

// The order of the tuple is the one field_from_state reads back, and None leads it to the path
// without a frame.
py::object field_frame(RegularGridField const& field) {
    if (!field.has_frame()) return py::none();
    DataFrame const& f = field.frame();
    return py::make_tuple(f.origin_x, f.origin_y, f.spacing_x, f.spacing_y);
}

}  // namespace corvane::python
