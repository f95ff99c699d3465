// An .npz archive (numpy.savez or numpy.savez_compressed) with the arrays
// u and v of shape (ny, nx) (other names through the options), optional 1-D
// coordinates x (length nx) and y (length ny), and an optional mask of shape
// (ny, nx), true where a node is masked. Element [j, i] is the node at
// column i, row j, row 0 the lowest y, as for .npy. A series stacks its
// frames on a leading axis, u and v of shape (nt, ny, nx), with a mask of
// that shape or of one frame's; a frame is read at a time.
//
// A deflated member is inflated piece by piece straight into the samples, so
// the peak is the archive and the samples; stored members are read where
// they lie.

#include <algorithm>
#include <cstdint>
#include <limits>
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

// An array is known by its bare name in the options and messages; the suffix exists only in the
// archive, where numpy.savez stores u as u.npy.
std::string member_name(std::string const& array) { return array + ".npy"; }

// "u, v, x" for a message: the arrays present.
std::string array_list(ZipDirectory const& directory) {
    std::string list;
    for (ZipMember const& member : directory.members) {
        if (!list.empty()) list += ", ";
        std::string name = member.name;
        // A member without the suffix is listed under its full name, although find() cannot reach
        // it: it matches only names that end in .npy.
        if (name.ends_with(".npy")) name.resize(name.size() - 4);
        list += "'" + name + "'";
    }
    return list.empty() ? "none" : list;
}

// Looks up members and decodes them whole. It keeps references, so the directory and the name must
// outlive it. One buffer serves every inflated member: the data view of an array from a deflated
// member holds only until the next array() or release().
class Archive {
public:
    Archive(ZipDirectory const& directory, std::string const& name) : directory_(directory), name_(name) {}

    // Takes the bare name and returns the first match, so a later duplicate is ignored. The
    // pointer leads into the directory's own list; null means the array is absent.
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
        // Booleans would load as 0 and 1 and pass silently for velocities or coordinates.
        if (parsed.array.dtype.kind == 'b' && array_name != "mask") {
            error = name_ + ": the array '" + array_name + "' holds booleans ('" + parsed.array.dtype.descr +
                    "'), not numbers";
            return std::nullopt;
        }
        // The move carries the shape and dtype out; the data stay a view of the bytes behind
        // content.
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

// Reads the field from the arrays of an archive whose directory was read.
class NpzReader {
public:
    NpzReader(ZipDirectory const& directory, std::string const& name, ReadOptions const& options)
        : directory_(directory),
          name_(name),
          archive_(directory, name),
          interruption_(options.interrupted),
          u_name_(options.u_name.empty() ? "u" : options.u_name),
          v_name_(options.v_name.empty() ? "v" : options.v_name),
          series_index_(options.series_index) {}

    FieldReadResult read() {
        ZipMember const* const u_member = archive_.find(u_name_);
        ZipMember const* const v_member = archive_.find(v_name_);
        for (auto [member, array, option] :
             {std::tuple{u_member, &u_name_, ReadOption::u}, std::tuple{v_member, &v_name_, ReadOption::v}})
            if (!member)
                return read_failure(name_, "there is no array '" + *array + "' (" + read_option_mark(option) +
                                               " NAME names another); the arrays present: " + array_list(directory_));
        if (std::optional<FieldReadResult> error = read_samples(*u_member, *v_member)) return std::move(*error);
        DataFrame frame;
        if (std::optional<FieldReadResult> error = read_coordinates(frame)) return std::move(*error);
        std::vector<std::uint8_t> mask;
        if (std::optional<FieldReadResult> error = read_mask(mask)) return std::move(*error);
        FieldReadResult read = assemble_field(std::move(samples_), static_cast<std::int32_t>(nx_),
                                              static_cast<std::int32_t>(ny_), frame, std::move(mask), name_, "npz");
        if (series()) read.series_length = frames_;
        return read;
    }

private:
    // u decides the grid: its header gives the counts, checked before the
    // samples are allocated; v and the mask must have its shape.
    std::optional<FieldReadResult> read_samples(ZipMember const& u_member, ZipMember const& v_member) {
        // Stored u and v are views into the archive: one pass fills both.
        if (u_member.method == 0 && v_member.method == 0) {
            std::optional<NpyArray> const u = archive_.array(u_member, u_name_);
            std::optional<NpyArray> const v = archive_.array(v_member, v_name_);
            if (!u || !v) return FieldReadResult{nullptr, archive_.error, {}};
            bool const one_pass =
                u->dtype.descr == v->dtype.descr && !u->fortran_order && !v->fortran_order && u->shape == v->shape;
            if (one_pass) {
                if (std::string const problem = read_u(*u); !problem.empty()) return read_failure(name_, problem);
                samples_.resize(nx_ * ny_);
                with_loader(*u, [&](auto load_u) {
                    decltype(load_u) const load_v{v->data.data()};
                    for (std::size_t k = 0; k < samples_.size(); ++k)
                        samples_[k] = {load_u(first_ + k), load_v(first_ + k)};
                });
                return std::nullopt;
            }
        }
        std::string problem = visit_member_array(
            u_member, interruption_, [this](NpyArray const& a) { return read_u(a); },
            [this](std::uint64_t e, double value) { fill_u(e, value); }, &frame_end_);
        if (!problem.empty()) return member_failure(u_name_, problem);
        problem = visit_member_array(
            v_member, interruption_,
            [this](NpyArray const& a) {
                std::string const problem = numbers_only(v_name_, a);
                return problem.empty() ? same_shape_as_u(v_name_, a) : problem;
            },
            [this](std::uint64_t e, double value) {
                if (in_frame(e)) samples_[node_of(e)].y = value;
            },
            &frame_end_);
        if (!problem.empty()) return member_failure(v_name_, problem);
        return std::nullopt;
    }

    // The optional 1-D coordinates x and y give the frame.
    std::optional<FieldReadResult> read_coordinates(DataFrame& frame) {
        struct Axis {
            char const* array;
            std::uint64_t length;
            double* origin;
            double* spacing;
        } const axes[] = {{"x", nx_, &frame.origin_x, &frame.spacing_x}, {"y", ny_, &frame.origin_y, &frame.spacing_y}};
        for (Axis const& axis : axes) {
            ZipMember const* const member = archive_.find(axis.array);
            if (!member) continue;
            std::optional<NpyArray> coordinates = archive_.array(*member, axis.array);
            if (!coordinates) return FieldReadResult{nullptr, archive_.error, {}};
            if (coordinates->shape.size() != 1 || coordinates->shape[0] != axis.length)
                return read_failure(name_, shape_problem(axis.array, *coordinates,
                                                         "it must be 1-D with one coordinate per " +
                                                             std::string(axis.array[0] == 'x' ? "column" : "row") +
                                                             " (" + std::to_string(axis.length) + ")"));
            std::vector<double> values(static_cast<std::size_t>(axis.length));
            with_loader(*coordinates, [&](auto load) {
                for (std::size_t k = 0; k < values.size(); ++k) values[k] = load(k);
            });
            AxisFrame const axis_frame = uniform_axis(values, axis.array);
            if (!axis_frame.error.empty()) return read_failure(name_, axis_frame.error);
            *axis.origin = axis_frame.origin;
            *axis.spacing = axis_frame.spacing;
            archive_.release();
        }
        return std::nullopt;
    }

    std::optional<FieldReadResult> read_mask(std::vector<std::uint8_t>& mask) {
        ZipMember const* const member = archive_.find("mask");
        if (!member) return std::nullopt;
        std::uint64_t mask_end = frame_end_;
        std::string const problem = visit_member_array(
            *member, interruption_,
            [&](NpyArray const& a) {
                // A series' mask may hold for every frame, as land does.
                fixed_mask_ = series() && a.shape == std::vector<std::uint64_t>{ny_, nx_};
                if (fixed_mask_) mask_end = std::numeric_limits<std::uint64_t>::max();
                fixed_mask_fortran_ = a.fortran_order;
                std::string const problem = fixed_mask_ ? std::string() : same_shape_as_u("mask", a);
                if (problem.empty()) mask.assign(nx_ * ny_, 0);
                return problem;
            },
            [&](std::uint64_t e, double value) {
                if (fixed_mask_)
                    mask[fixed_mask_fortran_
                             ? static_cast<std::size_t>(e % ny_) * nx_ + static_cast<std::size_t>(e / ny_)
                             : static_cast<std::size_t>(e)] = value != 0.0;
                else if (in_frame(e)) mask[node_of(e)] = value != 0.0;
            },
            &mask_end);
        if (!problem.empty()) return member_failure("mask", problem);
        return std::nullopt;
    }

    bool series() const { return series_index_ >= 0; }

    // Whether element `e` of a member shaped as u lies in the frame read.
    // A series is in C order, so a frame's elements are one run.
    bool in_frame(std::uint64_t e) const { return e - first_ < nx_ * ny_; }

    // The node of element `e` of a member shaped as u, which lies in the frame read.
    std::size_t node_of(std::uint64_t e) const {
        return fortran_ ? static_cast<std::size_t>(e % ny_) * nx_ + static_cast<std::size_t>(e / ny_)
                        : static_cast<std::size_t>(e - first_);
    }

    static std::string numbers_only(std::string const& array, NpyArray const& a) {
        if (a.dtype.kind != 'b') return {};
        return "the array '" + array + "' holds booleans ('" + a.dtype.descr + "'), not numbers";
    }

    std::string same_shape_as_u(std::string const& array, NpyArray const& a) {
        if (a.shape != shape_) return shape_problem(array, a, "'" + u_name_ + "' has shape " + shape_text(shape_));
        fortran_ = a.fortran_order;
        return {};
    }

    std::string read_u(NpyArray const& a) {
        if (std::string const problem = numbers_only(u_name_, a); !problem.empty()) return problem;
        // A series stacks its frames on a leading axis: (nt, ny, nx).
        std::size_t const rank = series() ? 3 : 2;
        if (a.shape.size() != rank)
            return shape_problem(u_name_, a,
                                 series() ? "a series' u and v must be arrays of shape (nt, ny, nx)"
                                          : "u and v must be arrays of shape (ny, nx)");
        std::uint64_t const frames = series() ? a.shape[0] : 1;
        if (series() && static_cast<std::uint64_t>(series_index_) >= frames)
            return read_option_mark(ReadOption::frames) + ": frame " + std::to_string(series_index_) +
                   " of a series of " + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
        if (series() && a.fortran_order)
            return "a series of frames must be stored in C order (np.ascontiguousarray makes it so)";
        if (std::string const problem = check_grid_counts(a.shape[rank - 1], a.shape[rank - 2],
                                                          a.element_count / frames * a.dtype.size, a.dtype.size);
            !problem.empty())
            return "the array '" + u_name_ + "': " + problem;
        shape_ = a.shape;
        ny_ = static_cast<std::size_t>(a.shape[rank - 2]);
        nx_ = static_cast<std::size_t>(a.shape[rank - 1]);
        frames_ = static_cast<std::size_t>(frames);
        first_ = static_cast<std::uint64_t>(series() ? series_index_ : 0) * nx_ * ny_;
        if (series()) frame_end_ = first_ + nx_ * ny_;
        fortran_ = a.fortran_order;
        // Room only: the samples are made as u's data arrive (see fill_u).
        samples_ = detail::sample_storage(nx_ * ny_);
        return {};
    }

    // In storage (C) order the samples grow with the data, so a member that
    // inflates to less than its header's shape costs only what it gives. A
    // Fortran-order array spreads its first column over every row: its
    // samples are made whole, after its header was checked against the
    // member's size.
    static constexpr std::size_t growth = std::size_t{1} << 16;
    void fill_u(std::uint64_t e, double value) {
        if (!in_frame(e)) return;
        std::size_t const node = node_of(e);
        if (node >= samples_.size()) samples_.resize(fortran_ ? nx_ * ny_ : std::min(nx_ * ny_, node + growth));
        samples_[node].x = value;
    }

    FieldReadResult member_failure(std::string const& array, std::string const& problem) const {
        if (problem == interrupted_error) return interrupted_read();
        return read_failure(name_, in_array(array, problem));
    }

    static std::string in_array(std::string const& array, std::string const& problem) {
        return problem.starts_with("the array '") || problem.starts_with("the member '")
                   ? problem
                   : "the array '" + array + "': " + problem;
    }

    ZipDirectory const& directory_;
    std::string const& name_;
    Archive archive_;
    ReadInterruption const interruption_;
    std::string const u_name_;
    std::string const v_name_;
    long const series_index_;
    std::vector<std::uint64_t> shape_;
    std::size_t nx_ = 0, ny_ = 0;
    std::size_t frames_ = 1;
    std::uint64_t first_ = 0;  // the first element of the frame read
    // The elements of u's shape from here on are past the frame read.
    std::uint64_t frame_end_ = std::numeric_limits<std::uint64_t>::max();
    bool fortran_ = false;
    bool fixed_mask_ = false;  // a series' mask of one frame's shape
    bool fixed_mask_fortran_ = false;
    std::vector<Vector2> samples_;
};

}  // namespace

FieldReadResult parse_npz(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    ZipDirectory const directory = read_zip_directory(bytes);
    if (!directory.error.empty()) return read_failure(name, directory.error);
    return NpzReader(directory, name, options).read();
}

}  // namespace corvane::formats
