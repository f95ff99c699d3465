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

FieldReadResult parse_npy(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    NpyParse const parsed = parse_npy_array(bytes);
    if (!parsed.error.empty()) return read_failure(name, parsed.error);
    NpyArray const& array = parsed.array;
    if (array.dtype.kind == 'b')
        return read_failure(name, "the array holds booleans ('" + array.dtype.descr + "'), not velocities");
    // A series stacks its frames on a leading axis: (nt, ny, nx, 2).
    bool const series = options.series_index >= 0;
    std::size_t const rank = series ? 4 : 3;
    if (array.shape.size() != rank || array.shape[rank - 1] != 2) {
        if (series)
            return read_failure(name, "the array has shape " + shape_text(array.shape) +
                                          ", but a series of fields is an array of shape (nt, ny, nx, 2)");
        // np.stack([u, v]) without axis=-1 gives (2, ny, nx): say how to mend it.
        bool const stacked_first = array.shape.size() == 3 && array.shape[0] == 2;
        bool const stacked_frames = array.shape.size() == 4 && array.shape[3] == 2;
        return read_failure(name,
                            "the array has shape " + shape_text(array.shape) +
                                ", but a field is an array of shape (ny, nx, 2) with u and v on the last axis" +
                                (stacked_first    ? " (np.stack([u, v], axis=-1) makes one)"
                                 : stacked_frames ? " (a series of frames: " + read_option_mark(ReadOption::frames) +
                                                        " 0 reads them one by one)"
                                                  : ""));
    }
    std::uint64_t const frames = series ? array.shape[0] : 1;
    std::uint64_t const ny = array.shape[rank - 3];
    std::uint64_t const nx = array.shape[rank - 2];
    if (series && static_cast<std::uint64_t>(options.series_index) >= frames)
        return read_failure(name, read_option_mark(ReadOption::frames) + ": frame " +
                                      std::to_string(options.series_index) + " of a series of " +
                                      std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
    if (series && array.fortran_order)
        return read_failure(name, "a series of frames must be stored in C order (np.ascontiguousarray makes it so)");
    if (std::string const problem = check_grid_counts(nx, ny, array.data.size() / frames, 2 * array.dtype.size);
        !problem.empty())
        return read_failure(name, problem);

    std::size_t const columns = static_cast<std::size_t>(nx);
    std::size_t const rows = static_cast<std::size_t>(ny);
    std::vector<Vector2> samples = sample_buffer(columns * rows);
    // The element index of [j, i, c] is first + j * row_stride + i * column_stride + c * component_stride.
    std::uint64_t const first = series ? static_cast<std::uint64_t>(options.series_index) * ny * nx * 2 : 0;
    std::uint64_t const row_stride = array.fortran_order ? 1 : 2 * nx;
    std::uint64_t const column_stride = array.fortran_order ? ny : 2;
    std::uint64_t const component_stride = array.fortran_order ? nx * ny : 1;
    with_loader(array, [&](auto load) {
        Vector2* out = samples.data();
        for (std::size_t j = 0; j < rows; ++j) {
            std::uint64_t at = first + j * row_stride;
            for (std::size_t i = 0; i < columns; ++i, at += column_stride)
                *out++ = {load(at), load(at + component_stride)};
        }
    });
    FieldReadResult read = assemble_field(std::move(samples), static_cast<std::int32_t>(nx),
                                          static_cast<std::int32_t>(ny), DataFrame{}, {}, name, "npy");
    if (series) read.series_length = static_cast<std::size_t>(frames);
    return read;
}

}  // namespace corvane::formats
