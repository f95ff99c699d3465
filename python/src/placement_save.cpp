#include "python/src/placement_save.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include <pybind11/pybind11.h>

#include "export/placement_file.h"

namespace corvane::python {

namespace py = pybind11;

namespace {

struct Extension {
    char const* name;
    ExportFormat plain;
    ExportFormat tapered;
};

// The CLI's writers by the extensions its outputs take. The ASCII placement
// file has no tapered form.
constexpr Extension extensions[] = {
    {".eps", ExportFormat::eps, ExportFormat::eps_tapered},
    {".stl", ExportFormat::ascii, ExportFormat::ascii},
    {".svg", ExportFormat::svg, ExportFormat::svg_tapered},
    {".txt", ExportFormat::ascii, ExportFormat::ascii},
    {".vtk", ExportFormat::vtk, ExportFormat::vtk},
};

std::optional<ExportFormat> format_of(std::string const& path, bool taper) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (Extension const& known : extensions)
        if (extension == known.name) return taper ? known.tapered : known.plain;
    return std::nullopt;
}

std::string known_extensions() {
    std::string list;
    for (Extension const& known : extensions) list += std::string(list.empty() ? "" : ", ") + known.name;
    return list;
}

} // namespace

void save_placement(PlacementRun const& run, std::string const& path, bool taper) {
    std::optional<ExportFormat> const format = format_of(path, taper);
    if (!format)
        throw py::value_error("cannot tell the format of '" + path + "' from its extension; the known ones are " +
                              known_extensions());
    SaveResult result;
    {
        py::gil_scoped_release const release;
        result = save_placement_file(path, *format, run.domain_geometry());
    }
    if (!result) {
        PyErr_SetString(PyExc_OSError, result.error.c_str());
        throw py::error_already_set();
    }
}

} // namespace corvane::python
