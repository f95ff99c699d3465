// NetCDF (classic, 64-bit offset, CDF-5 and NetCDF-4), through the NetCDF
// library, opened on the bytes in memory. The two velocity variables share
// their dimensions; the two spatial ones give the grid, every other one is
// fixed at the index --index gives it (0 by default). Values equal to
// _FillValue (or, without one, the library's default fill for the type) or to
// a missing_value, and NaN, mark the node as masked; the rest are unpacked
// with scale_factor and add_offset, as CF says.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "formats/field_assembly.h"
#include "formats/netcdf4_process.h"
#include "formats/netcdf_classic_header.h"
#include "formats/netcdf_file.h"
#include "formats/netcdf_grid.h"
#include "formats/readers.h"

namespace corvane::formats {

namespace {

using detail::NcDimension;
using detail::NcFile;
using detail::NcVariable;

// Deflate shrinks data by at most about 1032 to 1; a NetCDF-4 file that
// declares more nodes than that allows is refused before anything is read.
constexpr std::uint64_t compression_bound = 1032;
// Values read per call to the library: large enough to amortise the call,
// small enough to stay in cache.
constexpr std::size_t block_values = std::size_t{1} << 16;
// The chunk cache is made room for chunks of up to this size.
constexpr std::size_t max_chunk_bytes = std::size_t{128} << 20;

double default_fill(nc_type type) {
    switch (type) {
    case NC_SHORT: return NC_FILL_SHORT;
    case NC_USHORT: return NC_FILL_USHORT;
    case NC_INT: return NC_FILL_INT;
    case NC_UINT: return NC_FILL_UINT;
    case NC_INT64: return static_cast<double>(NC_FILL_INT64);
    case NC_UINT64: return static_cast<double>(NC_FILL_UINT64);
    case NC_FLOAT: return NC_FILL_FLOAT;
    case NC_DOUBLE: return NC_FILL_DOUBLE;
    // Bytes have no default fill in practice: every value of theirs is data.
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

// How a variable's stored values become data: which are missing, how the rest unpack.
struct Unpacking {
    std::vector<double> missing;
    double scale = 1.0, offset = 0.0;
    bool packed = false;

    Unpacking(NcFile const& file, NcVariable const& v) {
        std::vector<double> const fill = file.number_attribute(v, "_FillValue");
        missing.push_back(fill.empty() ? default_fill(v.type) : fill[0]);
        for (double m : file.number_attribute(v, "missing_value")) missing.push_back(m);
        std::vector<double> const scales = file.number_attribute(v, "scale_factor");
        std::vector<double> const offsets = file.number_attribute(v, "add_offset");
        packed = !scales.empty() || !offsets.empty();
        if (!scales.empty()) scale = scales[0];
        if (!offsets.empty()) offset = offsets[0];
    }
    // One stored value as data; a missing one is NaN.
    double value_of(double stored) const {
        bool gone = std::isnan(stored) || stored == missing[0];
        for (std::size_t m = 1; m < missing.size(); ++m) gone = gone || stored == missing[m];
        if (gone) return std::numeric_limits<double>::quiet_NaN();
        return packed ? stored * scale + offset : stored;
    }
};

// The library's reader of a block of values as T.
int get_values(int file, int variable, std::size_t const* start, std::size_t const* count, float* out) {
    return nc_get_vara_float(file, variable, start, count, out);
}
int get_values(int file, int variable, std::size_t const* start, std::size_t const* count, double* out) {
    return nc_get_vara_double(file, variable, start, count, out);
}

// Where a spatial axis's nodes lie, and whether the file stores it from the
// high end down (latitudes from north to south): such an axis is turned
// round, so that node 0 is the lowest coordinate.
struct AxisPlacement {
    double origin = 0.0, spacing = 1.0;
    bool reversed = false;
    std::string error;
};

AxisPlacement place_axis(NcFile const& file, NcDimension const& dimension) {
    AxisPlacement placement;
    NcVariable const* const c = detail::coordinate_variable(file, dimension);
    if (!c) return placement;  // node indices, as without coordinates in any format
    std::vector<double> values(dimension.length);
    int const status = nc_get_var_double(file.id(), c->id, values.data());
    if (status != NC_NOERR) {
        placement.error = "coordinate variable " + c->name + ": " + nc_strerror(status);
        return placement;
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!std::isfinite(values[k])) {
            placement.error = "coordinate variable " + c->name + ": value " + std::to_string(k) + " is not finite";
            return placement;
        }
    }
    if (values.back() < values.front()) {
        std::reverse(values.begin(), values.end());
        placement.reversed = true;
    }
    AxisFrame const frame = uniform_axis(std::span<double const>(values), c->name.c_str());
    if (!frame.error.empty()) placement.error = frame.error;
    placement.origin = frame.origin;
    placement.spacing = frame.spacing;
    return placement;
}

}  // namespace

namespace detail {

bool is_classic_netcdf(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.starts_with("CDF") && (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 5);
}

NetcdfGrid read_netcdf_grid(std::string_view bytes, std::string const& name, ReadOptions const& options,
                            SampleRoom const& room) {
    auto fail = [&](std::string const& what) {
        NetcdfGrid refused;
        refused.error = read_failure(name, what).error;
        return refused;
    };
    if (std::string const problem = detail::check_classic_header(bytes); !problem.empty())
        return fail("not a readable NetCDF file: " + problem);
    NcFile file;
    if (std::string const problem = file.open(name, bytes.data(), bytes.size()); !problem.empty())
        return fail("not a readable NetCDF file: " + problem);
    detail::VelocityPair const pair = detail::find_velocity(file, options.u_name, options.v_name);
    if (!pair.error.empty()) return fail(pair.error);
    NcVariable const& u = *pair.u;
    NcVariable const& v = *pair.v;

    std::vector<NcDimension> dimensions;
    std::string dimension_list;
    for (int id : u.dimensions) {
        dimensions.push_back(file.dimension(id));
        dimension_list += (dimension_list.empty() ? "" : ", ") + dimensions.back().name;
    }
    if (v.dimensions != u.dimensions)
        return fail("variables " + u.name + " and " + v.name + " have different dimensions");
    detail::SpatialDimensions const spatial = detail::find_spatial_dimensions(file, u);
    NcDimension const& x = dimensions[spatial.x];
    NcDimension const& y = dimensions[spatial.y];

    // Every other dimension is fixed at one index.
    std::vector<std::size_t> start(dimensions.size(), 0), count(dimensions.size(), 1);
    for (auto const& choice : options.indices) {
        std::string const& dimension = choice.first;
        long const index = choice.second;
        auto const it = std::find_if(dimensions.begin(), dimensions.end(),
                                     [&](NcDimension const& d) { return d.name == dimension; });
        if (it == dimensions.end())
            return fail(read_option_mark(ReadOption::index) + " " + dimension + ": variable " + u.name +
                        " has no such dimension; its dimensions: " + dimension_list);
        std::size_t const k = static_cast<std::size_t>(it - dimensions.begin());
        if (k == spatial.x || k == spatial.y)
            return fail(read_option_mark(ReadOption::index) + " " + dimension + ": " + dimension +
                        " is a spatial dimension of the grid");
        if (index < 0 || static_cast<std::size_t>(index) >= it->length)
            return fail(read_option_mark(ReadOption::index) + " " + dimension + "=" + std::to_string(index) +
                        ": dimension " + dimension + " has " + std::to_string(it->length) +
                        (it->length == 1 ? " entry" : " entries"));
        start[k] = static_cast<std::size_t>(index);
    }
    std::size_t series_length = 0;
    std::optional<double> series_coordinate;
    NcVariable const* series_variable = nullptr;
    if (options.series_index >= 0) {
        std::string const& dimension = options.series_dimension;
        auto const it = std::find_if(dimensions.begin(), dimensions.end(),
                                     [&](NcDimension const& d) { return d.name == dimension; });
        std::size_t const k = static_cast<std::size_t>(it - dimensions.begin());
        if (it == dimensions.end())
            return fail(read_option_mark(ReadOption::frames) + " " + dimension + ": variable " + u.name +
                        " has no such dimension; its dimensions: " + dimension_list);
        if (k == spatial.x || k == spatial.y)
            return fail(read_option_mark(ReadOption::frames) + " " + dimension + ": " + dimension +
                        " is a spatial dimension of the grid");
        for (auto const& choice : options.indices)
            if (choice.first == dimension)
                return fail(read_option_mark(ReadOption::frames) + " " + dimension + " and " +
                            read_option_mark(ReadOption::index) + " " + dimension +
                            "=...: a dimension is either taken whole or fixed at one index");
        if (static_cast<std::size_t>(options.series_index) >= it->length)
            return fail(read_option_mark(ReadOption::frames) + " " + dimension + ": frame " +
                        std::to_string(options.series_index) + " of a dimension of " + std::to_string(it->length) +
                        (it->length == 1 ? " entry" : " entries"));
        start[k] = static_cast<std::size_t>(options.series_index);
        series_length = it->length;
        // The frame's time, where the dimension has a coordinate variable.
        series_variable = detail::coordinate_variable(file, *it);
        double value = 0.0;
        std::size_t const at = start[k];
        if (series_variable && nc_get_var1_double(file.id(), series_variable->id, &at, &value) == NC_NOERR &&
            std::isfinite(value))
            series_coordinate = value;
    }
    for (std::size_t k = 0; k < dimensions.size(); ++k)
        if (k != spatial.x && k != spatial.y && dimensions[k].length == 0)
            return fail("dimension " + dimensions[k].name + " of variable " + u.name + " is empty");

    int format = 0;
    nc_inq_format(file.id(), &format);
    bool const compressible = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
    std::uint64_t const node_bytes = detail::nc_type_size(u.type) + detail::nc_type_size(v.type);
    std::uint64_t const available = compressible ? bytes.size() * compression_bound : bytes.size();
    if (std::string const problem = check_grid_counts(x.length, y.length, available, node_bytes); !problem.empty())
        return fail("variables " + u.name + ", " + v.name + " on " + y.name + " x " + x.name + " (" +
                    std::to_string(y.length) + " x " + std::to_string(x.length) + "): " + problem);
    std::size_t const nx = x.length, ny = y.length;

    AxisPlacement const px = place_axis(file, x), py = place_axis(file, y);
    if (!px.error.empty()) return fail(px.error);
    if (!py.error.empty()) return fail(py.error);

    // The values are read in tiles: for a chunked (NetCDF-4) variable one
    // chunk's extent at a time, so that each chunk is decompressed once; in
    // blocks of whole rows otherwise. Each tile is read in pieces of at most
    // block_values values, both components together, and written into the
    // samples in one pass.
    bool const x_inner = spatial.x > spatial.y;
    std::size_t const outer_dimension = x_inner ? spatial.y : spatial.x;
    std::size_t const inner_dimension = x_inner ? spatial.x : spatial.y;
    std::size_t const inner = x_inner ? nx : ny, outer = x_inner ? ny : nx;
    if (!detail::is_numeric(u.type) || !detail::is_numeric(v.type))
        return fail("variables " + u.name + " and " + v.name + " must be numeric");
    Unpacking const unpack_u(file, u), unpack_v(file, v);
    // A scale of 0 would turn every value into add_offset: a field of one
    // value everywhere, which no writer means.
    for (auto [variable, unpack] : {std::pair{&u, &unpack_u}, std::pair{&v, &unpack_v}})
        if (unpack->packed && unpack->scale == 0.0)
            return fail("variable " + variable->name + " has a scale_factor of 0, which would make every value " +
                        number_text(unpack->offset) + "; the file is damaged");
    std::size_t tile_outer = outer, tile_inner = inner;
    for (NcVariable const* variable : {&u, &v}) {
        int storage = NC_CONTIGUOUS;
        std::vector<std::size_t> chunks(dimensions.size(), 0);
        if (nc_inq_var_chunking(file.id(), variable->id, &storage, chunks.data()) != NC_NOERR ||
            storage != NC_CHUNKED || chunks[outer_dimension] == 0 || chunks[inner_dimension] == 0)
            continue;
        tile_outer = std::min(outer, chunks[outer_dimension]);
        tile_inner = std::min(inner, chunks[inner_dimension]);
        // HDF5 keeps no chunk larger than the cache, and would then
        // decompress a chunk again for every piece of it that is read.
        std::size_t chunk_bytes = detail::nc_type_size(variable->type);
        for (std::size_t c : chunks)
            chunk_bytes = c > max_chunk_bytes / chunk_bytes ? max_chunk_bytes : chunk_bytes * c;
        // Tiles follow the chunks, so one chunk's room (and a little for the
        // cache's own records) is all the cache needs.
        nc_set_var_chunk_cache(file.id(), variable->id, chunk_bytes + (std::size_t{1} << 16), 7, 0.75f);
    }
    std::size_t const rows = std::max<std::size_t>(1, block_values / tile_inner);
    std::vector<Vector2> samples;
    Vector2* const out_samples = room.take ? room.take(nx * ny) : (samples = sample_buffer(nx * ny)).data();
    if (!out_samples) throw std::bad_alloc();
    // Where a step along the file's inner dimension moves in the samples.
    std::ptrdiff_t const step_x = px.reversed ? -1 : 1,
                         step_y = py.reversed ? -static_cast<std::ptrdiff_t>(nx) : static_cast<std::ptrdiff_t>(nx);
    std::ptrdiff_t const inner_step = x_inner ? step_x : step_y, outer_step = x_inner ? step_y : step_x;
    std::ptrdiff_t const origin = (px.reversed ? static_cast<std::ptrdiff_t>(nx) - 1 : 0) +
                                  (py.reversed ? static_cast<std::ptrdiff_t>((ny - 1) * nx) : 0);
    // Float variables are read as floats, half the bytes of doubles and no
    // conversion in the library; every other type as double. Either way the
    // values reach the samples as the same doubles.
    auto read_tiles = [&](auto zero) -> std::string {
        using Value = decltype(zero);
        std::vector<Value> u_block(std::min(rows, tile_outer) * tile_inner), v_block(u_block.size());
        for (std::size_t tile_first = 0; tile_first < outer; tile_first += tile_outer)
            for (std::size_t column = 0; column < inner; column += tile_inner) {
                std::size_t const tile_end = std::min(outer, tile_first + tile_outer);
                std::size_t const width = std::min(tile_inner, inner - column);
                for (std::size_t first = tile_first; first < tile_end; first += rows) {
                    std::size_t const n = std::min(rows, tile_end - first);
                    start[outer_dimension] = first;
                    count[outer_dimension] = n;
                    start[inner_dimension] = column;
                    count[inner_dimension] = width;
                    for (auto [variable, block] : {std::pair{&u, &u_block}, std::pair{&v, &v_block}}) {
                        int const status =
                            get_values(file.id(), variable->id, start.data(), count.data(), block->data());
                        if (status != NC_NOERR) return "variable " + variable->name + ": " + nc_strerror(status);
                    }
                    for (std::size_t o = 0; o < n; ++o) {
                        Vector2* out = out_samples + origin + static_cast<std::ptrdiff_t>(first + o) * outer_step +
                                       static_cast<std::ptrdiff_t>(column) * inner_step;
                        Value const* const us = u_block.data() + o * width;
                        Value const* const vs = v_block.data() + o * width;
                        for (std::size_t k = 0; k < width; ++k, out += inner_step)
                            *out = {unpack_u.value_of(us[k]), unpack_v.value_of(vs[k])};
                    }
                    // With the band's last tile, every row up to here is whole.
                    if (room.filled && x_inner && !py.reversed && column + width == inner)
                        room.filled((first + n) * nx);
                }
            }
        return {};
    };
    bool const floats = u.type == NC_FLOAT && v.type == NC_FLOAT;
    if (std::string const problem = floats ? read_tiles(float{}) : read_tiles(double{}); !problem.empty())
        return fail(problem);
    NetcdfGrid grid;
    grid.samples = std::move(samples);
    grid.nx = static_cast<std::int32_t>(nx);
    grid.ny = static_cast<std::int32_t>(ny);
    grid.frame = {px.origin, py.origin, px.spacing, py.spacing};
    auto const label = [&](NcVariable const* variable, std::string const& name) {
        QuantityLabel described{name, {}, {}};
        if (!variable) return described;
        described.long_name = file.text_attribute(*variable, "long_name").value_or("");
        described.units = file.text_attribute(*variable, "units").value_or("");
        return described;
    };
    grid.description = {label(detail::coordinate_variable(file, x), x.name),
                        label(detail::coordinate_variable(file, y), y.name), label(&u, u.name),
                        options.series_index >= 0 ? label(series_variable, options.series_dimension) : QuantityLabel{}};
    grid.series_length = series_length;
    grid.series_coordinate = series_coordinate;
    return grid;
}

FieldReadResult finish_netcdf_read(NetcdfGrid grid, std::string const& name) {
    // A node missing in either component is masked in both (assemble_field sees to that).
    FieldReadResult result = assemble_field(std::move(grid.samples), grid.nx, grid.ny, grid.frame, {}, name, "nc");
    result.format = "nc";
    result.description = std::move(grid.description);
    result.series_length = grid.series_length;
    result.series_coordinate = grid.series_coordinate;
    return result;
}

}  // namespace detail

FieldReadResult parse_netcdf(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    return parse_netcdf_file(bytes, -1, name, options);
}

FieldReadResult parse_netcdf_file(std::string_view bytes, int descriptor, std::string const& name,
                                  ReadOptions const& options) {
    // The HDF5 library under NetCDF-4 does not survive every damaged file
    // (it crashes, or loops for ever): such files are read in a process of
    // their own. Classic files are walked here before the library reads them.
    if (!detail::is_classic_netcdf(bytes)) return detail::read_netcdf4_in_child(bytes, descriptor, name, options);
    detail::NetcdfGrid grid = detail::read_netcdf_grid(bytes, name, options);
    if (!grid.error.empty()) return {nullptr, std::move(grid.error), {}};
    return detail::finish_netcdf_read(std::move(grid), name);
}

}  // namespace corvane::formats
