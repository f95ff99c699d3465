#pragma once

#include <memory>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "field/regular_grid_field.h"

namespace corvane::python {

// A field made from NumPy arrays, with the arrays it was made from: u and v
// as float64 in C order (the caller's own arrays when they were already so,
// else one converted copy), and the field's mask (NaN nodes included).
// Fields are shared with Python through a shared_ptr (pybind11 holds them so)
// and never changed once made.
struct ArrayField {
    std::shared_ptr<RegularGridField> field;
    pybind11::array_t<double> u;
    pybind11::array_t<double> v;
    pybind11::array_t<bool> mask;
};

// Checks u, v, x, y and mask as corvane.place documents them and builds the
// field with its frame, through the checks the file readers make, so that
// the messages are theirs; throws pybind11::value_error (type_error for what
// is not an array of real numbers) naming the argument and what is wrong.
// None for x and y means node indices; None for mask means only NaN nodes
// are masked.
ArrayField field_from_arrays(pybind11::handle u, pybind11::handle v, pybind11::handle x, pybind11::handle y,
                             pybind11::handle mask);

// A field rebuilt from arrays a Field kept (as unpickled): u and v float64
// of shape (ny, nx), mask boolean or None, and the frame (origin_x,
// origin_y, spacing_x, spacing_y), or None for a field without a frame (the
// domain then follows the sample counts, as for a .vec file).
std::shared_ptr<RegularGridField> field_from_state(pybind11::handle u, pybind11::handle v, pybind11::handle mask,
                                                   pybind11::handle frame);

// u, v and mask of shape (ny, nx), u and v NaN where masked.
pybind11::tuple field_samples(RegularGridField const& field);

// x of length nx and y of length ny: the nodes in the field's own coordinates.
pybind11::tuple field_coordinates(RegularGridField const& field);

// (origin_x, origin_y, spacing_x, spacing_y), or None without a frame.
pybind11::object field_frame(RegularGridField const& field);

}  // namespace corvane::python
