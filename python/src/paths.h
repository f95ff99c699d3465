#pragma once

#include <string>

#include <Python.h>

namespace corvane::python {

// Paths come from Python as the bytes the system sees (os.fsencode of a
// str, bytes or os.PathLike), so any file name works, UTF-8 or not.

// The path, or pybind11::value_error("embedded null byte") as open() gives:
// a NUL would end the name early for the system while the rest of it still
// chose the format.
std::string const& checked_path(std::string const& path);

// Raises `type` (PyExc_OSError, PyExc_ValueError) with a message that may
// name such a path: bytes that are not UTF-8 come out as \xNN escapes
// rather than losing the message.
[[noreturn]] void raise_error(PyObject* type, std::string const& message);

}  // namespace corvane::python
