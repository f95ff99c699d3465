/*
 * Checks a save request, then writes the file. The path, the coordinates and the extension are
 * tested first, then the styled format against the figure, so a request refused there writes
 * nothing. The geometry is prepared and written without the GIL, and a failed write is raised as
 * OSError once it is back.
 */
#include "python/src/placement_save.h"

#include <optional>

#include <pybind11/pybind11.h>

#include "python/src/door_words.h"
#include "python/src/paths.h"
#include "run/output_styles.h"
#include "run/outputs.h"

namespace corvane::python {

namespace py = pybind11;

void save_placement(PlacementRun const& placement, std::string const& path, run::FigureOptions const& figure,
                    std::string const& coordinates) {
    checked_path(path);
    if (coordinates != "data" && coordinates != "domain")
        throw py::value_error("coordinates must be domain or data, got '" + coordinates + "'");
    std::optional<run::OutputFormat> const known = run::format_of_path(path);
    if (!known)
        raise_error(PyExc_ValueError, "'" + path + "': unknown file type; the known extensions are " +
                                          std::string(run::known_extensions));
    // The figure has a say in the format, so the refusal below is asked of the result, not of the
    // extension's format.
    run::OutputFormat const format = run::styled_format(*known, figure);
    run::OutputRequest const request{format, path};
    if (std::string const error = run::style_refusal({&request, 1}, figure); !error.empty())
        raise_error(PyExc_ValueError, in_python_words(error));
    // Lives outside the block because raising its error needs the GIL.
    SaveResult result;
    {
        py::gil_scoped_release const release;
        run::OutputGeometries const geometries(placement.domain_geometry(), placement.field(), coordinates == "domain");
        result = run::save_output(path, format,
                                  {geometries, placement.field(), placement.parameters().separating_distance, figure});
    }
    if (!result) raise_error(PyExc_OSError, result.error);
}

}  // namespace corvane::python
