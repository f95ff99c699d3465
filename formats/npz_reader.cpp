// An .npz archive (numpy.savez or numpy.savez_compressed) with the arrays
// u and v of shape (ny, nx) (other names through the options), optional 1-D
// coordinates x (length nx) and y (length ny), and an optional mask of shape
// (ny, nx), true where a node is masked. Element [j, i] is the node at
// column i, row j, row 0 the lowest y, as for .npy.
//
// A deflated member is inflated, copied into the samples and released before
// the next, so the peak is the archive, the samples and one member.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/npy_array.h"
#include "formats/readers.h"
#include "formats/zip_archive.h"

namespace corvane::formats {

namespace {

std::string member_name(std::string const& array) { return array + ".npy"; }

// "u, v, x" for a message: the arrays present.
std::string array_list(ZipDirectory const& directory) {
    std::string list;
    for (ZipMember const& member : directory.members) {
        if (!list.empty()) list += ", ";
        std::string name = member.name;
        if (name.ends_with(".npy")) name.resize(name.size() - 4);
        list += "'" + name + "'";
    }
    return list.empty() ? "none" : list;
}

class Archive {
public:
    Archive(ZipDirectory const& directory, std::string const& name) : directory_(directory), name_(name) {}

    ZipMember const* find(std::string const& array) const {
        for (ZipMember const& member : directory_.members)
            if (member.name == member_name(array)) return &member;
        return nullptr;
    }

    // The array's header and data, or `error` (with the file's name).
    std::optional<NpyArray> array(ZipMember const& member, std::string const& array_name) {
        std::string_view content;
        if (std::string const problem = member_content(member, storage_, content); !problem.empty()) {
            error = name_ + ": " + problem;
            return std::nullopt;
        }
        NpyParse parsed = parse_npy_array(content);
        if (!parsed.error.empty()) {
            error = name_ + ": the array '" + array_name + "': " + parsed.error;
            return std::nullopt;
        }
        if (parsed.array.dtype.kind == 'b' && array_name != "mask") {
            error = name_ + ": the array '" + array_name + "' holds booleans ('" + parsed.array.dtype.descr +
                    "'), not numbers";
            return std::nullopt;
        }
        return std::move(parsed.array);
    }

    // Frees the last inflated member.
    void release() { std::string().swap(storage_); }

    std::string error;

private:
    ZipDirectory const& directory_;
    std::string const& name_;
    std::string storage_;
};

// Element [j, i] of a 2-D array (C or Fortran order), for every node in the
// field's order, handed to `store(k, value)`.
template <class Store>
void for_each_node(NpyArray const& array, std::size_t nx, std::size_t ny, Store&& store) {
    with_loader(array, [&](auto load) {
        std::size_t k = 0;
        if (!array.fortran_order) {
            for (; k < nx * ny; ++k) store(k, load(k));
            return;
        }
        for (std::size_t j = 0; j < ny; ++j)
            for (std::size_t i = 0; i < nx; ++i, ++k) store(k, load(j + i * ny));
    });
}

std::string shape_problem(std::string const& array, NpyArray const& a, std::string const& wanted) {
    return "the array '" + array + "' has shape " + shape_text(a.shape) + ", but " + wanted;
}

} // namespace

FieldReadResult parse_npz(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    ZipDirectory const directory = read_zip_directory(bytes);
    if (!directory.error.empty()) return read_failure(name, directory.error);
    Archive archive(directory, name);
    std::string const u_name = options.u_name.empty() ? "u" : options.u_name;
    std::string const v_name = options.v_name.empty() ? "v" : options.v_name;
    ZipMember const* const u_member = archive.find(u_name);
    ZipMember const* const v_member = archive.find(v_name);
    for (auto [member, array, option] : {std::tuple{u_member, &u_name, "--u"}, std::tuple{v_member, &v_name, "--v"}})
        if (!member)
            return read_failure(name, "there is no array '" + *array + "' (" + option +
                                          " NAME names another); the arrays present: " + array_list(directory));

    std::optional<NpyArray> u = archive.array(*u_member, u_name);
    if (!u) return {nullptr, archive.error, {}};
    if (u->shape.size() != 2)
        return read_failure(name, shape_problem(u_name, *u, "u and v must be arrays of shape (ny, nx)"));
    std::uint64_t const ny = u->shape[0];
    std::uint64_t const nx = u->shape[1];
    if (std::string const problem = check_grid_counts(nx, ny, u->data.size(), u->dtype.size); !problem.empty())
        return read_failure(name, "the array '" + u_name + "': " + problem);
    std::size_t const columns = static_cast<std::size_t>(nx);
    std::size_t const rows = static_cast<std::size_t>(ny);
    std::vector<Vector2> samples = sample_buffer(columns * rows);
    // Stored members are views into the archive, so u and v can fill the
    // samples in one pass; an inflated u is copied out and released first.
    bool const both_stored = u_member->method == 0 && v_member->method == 0;
    if (!both_stored) {
        for_each_node(*u, columns, rows, [&](std::size_t k, double value) { samples[k].x = value; });
        archive.release();
    }
    std::optional<NpyArray> v = archive.array(*v_member, v_name);
    if (!v) return {nullptr, archive.error, {}};
    if (v->shape != u->shape)
        return read_failure(name, shape_problem(v_name, *v, "'" + u_name + "' has shape " + shape_text(u->shape)));
    if (both_stored && u->dtype.descr == v->dtype.descr && !u->fortran_order && !v->fortran_order) {
        with_loader(*u, [&](auto load_u) {
            decltype(load_u) const load_v{v->data.data()};
            for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = {load_u(k), load_v(k)};
        });
    } else {
        if (both_stored) for_each_node(*u, columns, rows, [&](std::size_t k, double value) { samples[k].x = value; });
        for_each_node(*v, columns, rows, [&](std::size_t k, double value) { samples[k].y = value; });
    }
    archive.release();

    DataFrame frame;
    struct Axis {
        char const* array;
        std::uint64_t length;
        double* origin;
        double* spacing;
    } const axes[] = {{"x", nx, &frame.origin_x, &frame.spacing_x}, {"y", ny, &frame.origin_y, &frame.spacing_y}};
    for (Axis const& axis : axes) {
        ZipMember const* const member = archive.find(axis.array);
        if (!member) continue;
        std::optional<NpyArray> coordinates = archive.array(*member, axis.array);
        if (!coordinates) return {nullptr, archive.error, {}};
        if (coordinates->shape.size() != 1 || coordinates->shape[0] != axis.length)
            return read_failure(name, shape_problem(axis.array, *coordinates,
                                                    "it must be 1-D with one coordinate per " +
                                                        std::string(axis.array[0] == 'x' ? "column" : "row") + " (" +
                                                        std::to_string(axis.length) + ")"));
        std::vector<double> values(static_cast<std::size_t>(axis.length));
        with_loader(*coordinates, [&](auto load) {
            for (std::size_t k = 0; k < values.size(); ++k) values[k] = load(k);
        });
        AxisFrame const axis_frame = uniform_axis(values, axis.array);
        if (!axis_frame.error.empty()) return read_failure(name, axis_frame.error);
        *axis.origin = axis_frame.origin;
        *axis.spacing = axis_frame.spacing;
        archive.release();
    }

    std::vector<std::uint8_t> mask;
    if (ZipMember const* const member = archive.find("mask")) {
        std::optional<NpyArray> m = archive.array(*member, "mask");
        if (!m) return {nullptr, archive.error, {}};
        if (m->shape != u->shape)
            return read_failure(name, shape_problem("mask", *m, "'" + u_name + "' has shape " + shape_text(u->shape)));
        mask.resize(columns * rows);
        for_each_node(*m, columns, rows, [&](std::size_t k, double value) { mask[k] = value != 0.0; });
        archive.release();
    }
    return assemble_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), frame,
                          std::move(mask), name, "npz");
}

} // namespace corvane::formats
