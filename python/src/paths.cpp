/*
 * Refuses paths holding a NUL and raises Python exceptions whose message may hold any bytes.
 */
#include "python/src/paths.h"

#include <pybind11/pybind11.h>

namespace corvane::python {

namespace py = pybind11;

std::string const& checked_path(std::string const& path) {
    if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return path;
}

void raise_error(PyObject* type, std::string const& message) {
    // The decoder returns a new reference, which steal takes over; null means it failed with its
    // own Python error set.
    py::object const text = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(message.data(), static_cast<py::ssize_t>(message.size()), "backslashreplace"));
    if (!text) throw py::error_already_set();
    PyErr_SetObject(type, text.ptr());
    throw py::error_already_set();
}

}  // namespace corvane::python
