// An .npz archive (numpy.savez or numpy.savez_compressed) with the arrays
// u and v of shape (ny, nx) (other names through the options), optional 1-D
// coordinates x (length nx) and y (length ny), and an optional mask of shape
// (ny, nx), true where a node is masked. Element [j, i] is the node at
// column i, row j, row 0 the lowest y, as for .npy.
//
// A deflated member is inflated piece by piece straight into the samples, so
// the peak is the archive and the samples; stored members are read where
// they lie.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/npy_array.h"
#include "formats/npz_member_array.h"
#include "formats/readers.h"
#include "formats/sample_values.h"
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

std::string shape_problem(std::string const& array, NpyArray const& a, std::string const& wanted) {
    return "the array '" + array + "' has shape " + shape_text(a.shape) + ", but " + wanted;
}

}  // namespace

FieldReadResult parse_npz(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    ZipDirectory const directory = read_zip_directory(bytes);
    if (!directory.error.empty()) return read_failure(name, directory.error);
    Archive archive(directory, name);
    std::string const u_name = options.u_name.empty() ? "u" : options.u_name;
    std::string const v_name = options.v_name.empty() ? "v" : options.v_name;
    ZipMember const* const u_member = archive.find(u_name);
    ZipMember const* const v_member = archive.find(v_name);
    for (auto [member, array, option] :
         {std::tuple{u_member, &u_name, ReadOption::u}, std::tuple{v_member, &v_name, ReadOption::v}})
        if (!member)
            return read_failure(name, "there is no array '" + *array + "' (" + read_option_mark(option) +
                                          " NAME names another); the arrays present: " + array_list(directory));

    // u decides the grid: its header gives the counts, checked before the
    // samples are allocated; v and the mask must have its shape.
    std::vector<std::uint64_t> shape;
    std::size_t nx = 0, ny = 0;
    bool fortran = false;
    std::vector<Vector2> samples;
    auto node_of = [&](std::uint64_t e) {
        return fortran ? static_cast<std::size_t>(e % ny) * nx + static_cast<std::size_t>(e / ny)
                       : static_cast<std::size_t>(e);
    };
    auto numbers_only = [&](std::string const& array, NpyArray const& a) -> std::string {
        if (a.dtype.kind != 'b') return {};
        return "the array '" + array + "' holds booleans ('" + a.dtype.descr + "'), not numbers";
    };
    auto same_shape_as_u = [&](std::string const& array, NpyArray const& a) -> std::string {
        if (a.shape != shape) return shape_problem(array, a, "'" + u_name + "' has shape " + shape_text(shape));
        fortran = a.fortran_order;
        return {};
    };
    auto read_u = [&](NpyArray const& a) -> std::string {
        if (std::string const problem = numbers_only(u_name, a); !problem.empty()) return problem;
        if (a.shape.size() != 2) return shape_problem(u_name, a, "u and v must be arrays of shape (ny, nx)");
        if (std::string const problem =
                check_grid_counts(a.shape[1], a.shape[0], a.element_count * a.dtype.size, a.dtype.size);
            !problem.empty())
            return "the array '" + u_name + "': " + problem;
        shape = a.shape;
        ny = static_cast<std::size_t>(a.shape[0]);
        nx = static_cast<std::size_t>(a.shape[1]);
        fortran = a.fortran_order;
        // Room only: the samples are made as u's data arrive (see fill_u).
        samples = detail::sample_storage(nx * ny);
        return {};
    };
    // In storage (C) order the samples grow with the data, so a member that
    // inflates to less than its header's shape costs only what it gives. A
    // Fortran-order array spreads its first column over every row: its
    // samples are made whole, after its header was checked against the
    // member's size.
    constexpr std::size_t growth = std::size_t{1} << 16;
    auto fill_u = [&](std::uint64_t e, double value) {
        std::size_t const node = node_of(e);
        if (node >= samples.size()) samples.resize(fortran ? nx * ny : std::min(nx * ny, node + growth));
        samples[node].x = value;
    };
    auto in_array = [&](std::string const& array, std::string const& problem) {
        return problem.starts_with("the array '") || problem.starts_with("the member '")
                   ? problem
                   : "the array '" + array + "': " + problem;
    };

    // Stored u and v are views into the archive: one pass fills both.
    bool one_pass = false;
    if (u_member->method == 0 && v_member->method == 0) {
        std::optional<NpyArray> const u = archive.array(*u_member, u_name);
        std::optional<NpyArray> const v = archive.array(*v_member, v_name);
        if (!u || !v) return {nullptr, archive.error, {}};
        one_pass = u->dtype.descr == v->dtype.descr && !u->fortran_order && !v->fortran_order && u->shape == v->shape;
        if (one_pass) {
            if (std::string const problem = read_u(*u); !problem.empty()) return read_failure(name, problem);
            samples.resize(nx * ny);
            with_loader(*u, [&](auto load_u) {
                decltype(load_u) const load_v{v->data.data()};
                for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = {load_u(k), load_v(k)};
            });
        }
    }
    if (!one_pass) {
        std::string problem = visit_member_array(*u_member, read_u, fill_u);
        if (!problem.empty()) return read_failure(name, in_array(u_name, problem));
        problem = visit_member_array(
            *v_member,
            [&](NpyArray const& a) {
                std::string const problem = numbers_only(v_name, a);
                return problem.empty() ? same_shape_as_u(v_name, a) : problem;
            },
            [&](std::uint64_t e, double value) { samples[node_of(e)].y = value; });
        if (!problem.empty()) return read_failure(name, in_array(v_name, problem));
    }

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
        std::string const problem = visit_member_array(
            *member,
            [&](NpyArray const& a) {
                std::string const problem = same_shape_as_u("mask", a);
                if (problem.empty()) mask.assign(nx * ny, 0);
                return problem;
            },
            [&](std::uint64_t e, double value) { mask[node_of(e)] = value != 0.0; });
        if (!problem.empty()) return read_failure(name, in_array("mask", problem));
    }
    return assemble_field(std::move(samples), static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), frame,
                          std::move(mask), name, "npz");
}

}  // namespace corvane::formats
