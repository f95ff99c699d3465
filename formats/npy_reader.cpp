// A .npy file holding the field as one array of shape (ny, nx, 2): element
// [j, i] is the node at column i, row j, row 0 the lowest y, with u and v on
// the last axis (matplotlib's streamplot convention, u[j, i] at (x[i], y[j])).
// Without coordinates a node's data coordinates are its indices.

#include <cstdint>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/npy_array.h"
#include "formats/readers.h"

namespace corvane::formats {

FieldReadResult parse_npy(std::string_view bytes, std::string const& name, ReadOptions const&) {
    NpyParse const parsed = parse_npy_array(bytes);
    if (!parsed.error.empty()) return read_failure(name, parsed.error);
    NpyArray const& array = parsed.array;
    if (array.dtype.kind == 'b')
        return read_failure(name, "the array holds booleans ('" + array.dtype.descr + "'), not velocities");
    if (array.shape.size() != 3 || array.shape[2] != 2) {
        // np.stack([u, v]) without axis=-1 gives (2, ny, nx): say how to mend it.
        bool const stacked_first = array.shape.size() == 3 && array.shape[0] == 2;
        return read_failure(name, "the array has shape " + shape_text(array.shape) +
                                      ", but a field is an array of shape (ny, nx, 2) with u and v on the last axis" +
                                      (stacked_first ? " (np.stack([u, v], axis=-1) makes one)" : ""));
    }
    std::uint64_t const ny = array.shape[0];
    std::uint64_t const nx = array.shape[1];
    if (std::string const problem = check_grid_counts(nx, ny, array.data.size(), 2 * array.dtype.size);
        !problem.empty())
        return read_failure(name, problem);

    std::size_t const columns = static_cast<std::size_t>(nx);
    std::size_t const rows = static_cast<std::size_t>(ny);
    std::vector<Vector2> samples = sample_buffer(columns * rows);
    // The element index of [j, i, c] is j * row_stride + i * column_stride + c * component_stride.
    std::uint64_t const row_stride = array.fortran_order ? 1 : 2 * nx;
    std::uint64_t const column_stride = array.fortran_order ? ny : 2;
    std::uint64_t const component_stride = array.fortran_order ? nx * ny : 1;
    with_loader(array, [&](auto load) {
        Vector2* out = samples.data();
        for (std::size_t j = 0; j < rows; ++j) {
            std::uint64_t at = j * row_stride;
            for (std::size_t i = 0; i < columns; ++i, at += column_stride)
                *out++ = {load(at), load(at + component_stride)};
        }
    });
    return assemble_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), DataFrame{},
                          {}, name, "npy");
}

}  // namespace corvane::formats
