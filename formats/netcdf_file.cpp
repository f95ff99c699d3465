/*
 * Opens a NetCDF dataset held in memory through the netCDF C library and works out which two
 * variables form a velocity field and which of their dimensions run along x and y. Opening comes
 * first: it caches each variable's name, type and dimension ids, and the searches run over that
 * cache, while attributes and dimensions are asked of the library when needed. Velocity search
 * goes from explicit names to CF standard names to customary names. Axis search goes from
 * coordinate variable attributes to dimension names to position. Failures come back as message
 * text, empty optionals or null pointers.
 */
#include "formats/netcdf_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <netcdf_mem.h>

#include "formats/read_field.h"

namespace corvane::formats::detail {

// Characters, strings and user-defined types are refused, so whatever passes can be converted to
// double.
bool is_numeric(nc_type type) {
    switch (type) {
    case NC_BYTE:
    case NC_UBYTE:
    case NC_SHORT:
    case NC_USHORT:
    case NC_INT:
    case NC_UINT:
    case NC_INT64:
    case NC_UINT64:
    case NC_FLOAT:
    case NC_DOUBLE: return true;
    default: return false;
    }
}

// The default covers double and the 64-bit integers, but a string or user-defined type also gets
// 8, so the result means something only for numeric types and characters.
std::size_t nc_type_size(nc_type type) {
    switch (type) {
    case NC_BYTE:
    case NC_UBYTE:
    case NC_CHAR: return 1;
    case NC_SHORT:
    case NC_USHORT: return 2;
    case NC_INT:
    case NC_UINT:
    case NC_FLOAT: return 4;
    default: return 8;
    }
}

// Returns an empty string on success, else the reason. The open flag is set as soon as the library
// has given an id, so a failure further down leaves the file marked open with only the variables
// read so far.
std::string NcFile::open(std::string const& name, void const* bytes, std::size_t size) {
    // Opened read-only, the library neither writes nor frees the memory.
    int status = nc_open_mem(name.c_str(), NC_NOWRITE, size, const_cast<void*>(bytes), &id_);
    if (status != NC_NOERR) return nc_strerror(status);
    open_ = true;
    size_ = size;
    int count = 0;
    // Variable ids run from 0 to count - 1 within the root group; variables in nested groups are
    // not counted.
    if ((status = nc_inq_nvars(id_, &count)) != NC_NOERR) return nc_strerror(status);
    for (int k = 0; k < count; ++k) {
        NcVariable v;
        v.id = k;
        char name_buffer[NC_MAX_NAME + 1] = {};
        int dims = 0;
        if ((status = nc_inq_var(id_, k, name_buffer, &v.type, &dims, nullptr, nullptr)) != NC_NOERR)
            return nc_strerror(status);
        // Checked before the resize, where a negative count would turn into an enormous size.
        if (dims < 0 || dims > NC_MAX_VAR_DIMS) return "a variable has an impossible number of dimensions";
        v.dimensions.resize(static_cast<std::size_t>(dims));
        if ((status = nc_inq_vardimid(id_, k, v.dimensions.data())) != NC_NOERR) return nc_strerror(status);
        v.name = name_buffer;
        variables_.push_back(std::move(v));
    }
    return {};
}

// The pointer leads into the file's own variable list, so it must not outlive the file. Names are
// matched exactly, including case.
NcVariable const* NcFile::variable(std::string const& name) const {
    auto const it =
        std::find_if(variables_.begin(), variables_.end(), [&](NcVariable const& v) { return v.name == name; });
    return it == variables_.end() ? nullptr : &*it;
}

NcDimension NcFile::dimension(int id) const {
    NcDimension d;
    d.id = id;
    char name_buffer[NC_MAX_NAME + 1] = {};
    // A dimension that cannot be read gets length 0 instead of an error, so callers have to take 0
    // as possible.
    if (nc_inq_dim(id_, id, name_buffer, &d.length) != NC_NOERR) d.length = 0;
    d.name = name_buffer;
    return d;
}

std::string NcFile::variable_list() const {
    // Enough names to recognise the file by; a message stays readable.
    std::size_t constexpr shown = 24;
    std::string list;
    for (std::size_t k = 0; k < variables_.size() && k < shown; ++k) list += (k ? ", " : "") + variables_[k].name;
    if (variables_.size() > shown) list += ", ... (" + std::to_string(variables_.size()) + " in all)";
    return list.empty() ? "none" : list;
}

std::optional<std::string> NcFile::text_attribute(NcVariable const& v, char const* name) const {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    // The declared length is held to the file's byte count before anything is allocated for it. An
    // attribute that exists but is empty yields an empty string, not nullopt.
    if (nc_inq_att(id_, v.id, name, &type, &length) != NC_NOERR || type != NC_CHAR || length > size_)
        return std::nullopt;
    std::string text(length, '\0');
    if (length > 0 && nc_get_att_text(id_, v.id, name, text.data()) != NC_NOERR) return std::nullopt;
    // Writers sometimes count a terminating zero.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// An empty result can mean a missing, non-numeric, unreadable, oversized or zero-length attribute;
// these are not told apart.
std::vector<double> NcFile::number_attribute(NcVariable const& v, char const* name) const {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(id_, v.id, name, &type, &length) != NC_NOERR || !is_numeric(type) || length > size_) return {};
    std::vector<double> values(length);
    if (length > 0 && nc_get_att_double(id_, v.id, name, values.data()) != NC_NOERR) return {};
    return values;
}

namespace {

// The partner of a CF standard name of an x or eastward component.
std::optional<std::string> northward_partner(std::string const& name) {
    // Only the first occurrence is replaced: "eastward_wind" gives "northward_wind", and
    // "sea_water_x_velocity" gives "sea_water_y_velocity". A leading "x_" has no underscore before
    // it, so "x_wind" needs the separate test below.
    for (auto [from, to] : {std::pair{"eastward", "northward"}, std::pair{"_x_", "_y_"}}) {
        std::size_t const at = name.find(from);
        if (at != std::string::npos) return name.substr(0, at) + to + name.substr(at + std::string_view(from).size());
    }
    if (name.starts_with("x_")) return "y_" + name.substr(2);
    return std::nullopt;
}

std::string type_name(nc_type type) {
    switch (type) {
    case NC_CHAR: return "characters";
    case NC_STRING: return "strings";
    default: return type > NC_MAX_ATOMIC_TYPE ? "a user-defined type" : "type " + std::to_string(type);
    }
}

// Takes null, so the result of a name lookup can be passed straight in.
bool usable(NcVariable const* v) { return v && is_numeric(v->type) && v->dimensions.size() >= 2; }

// Pairs of names models commonly give their components, tried in this order.
constexpr std::array<std::pair<char const*, char const*>, 6> common_names = {{
    {"u", "v"},
    {"uo", "vo"},
    {"U", "V"},
    {"u10", "v10"},
    {"uas", "vas"},
    {"water_u", "water_v"},
}};

}  // namespace

// Check the error text before the pointers: when a named variable is unsuitable, one or both
// pointers may still be set.
VelocityPair find_velocity(NcFile const& file, std::string const& u_name, std::string const& v_name) {
    VelocityPair pair;
    if (!u_name.empty() || !v_name.empty()) {
        if (u_name.empty() || v_name.empty()) {
            pair.error = "name both components (" + read_option_mark(ReadOption::u) + " and " +
                         read_option_mark(ReadOption::v) + "), not just one";
            return pair;
        }
        pair.u = file.variable(u_name);
        pair.v = file.variable(v_name);
        // u is examined before v and the first fault is returned. The order of the tests matters:
        // null is ruled out before the type is read, and once the type is numeric, an unusable
        // variable can only have too few dimensions.
        for (auto [v, name] : {std::pair{pair.u, &u_name}, std::pair{pair.v, &v_name}}) {
            if (!v) pair.error = "no variable named \"" + *name + "\"; variables present: " + file.variable_list();
            else if (!is_numeric(v->type))
                pair.error = "variable " + *name + " holds " + type_name(v->type) +
                             "; accepted: float, double, and the integer types byte to uint64 (converted to double)";
            else if (!usable(v))
                pair.error = "variable " + *name + " has " + std::to_string(v->dimensions.size()) + " dimension" +
                             (v->dimensions.size() == 1 ? "" : "s") + "; a grid needs 2 or more";
            if (!pair.error.empty()) return pair;
        }
        return pair;
    }
    // Kept parallel to the file's variables, with nullopt for unusable ones, so that an index here
    // is also an index there.
    std::vector<std::optional<std::string>> standard_names;
    for (NcVariable const& v : file.variables())
        standard_names.push_back(usable(&v) ? file.text_attribute(v, "standard_name") : std::nullopt);
    for (std::size_t k = 0; k < standard_names.size(); ++k) {
        std::optional<std::string> const partner =
            standard_names[k] ? northward_partner(*standard_names[k]) : std::nullopt;
        // Without this, an empty partner would compare equal to the first variable lacking a
        // standard name and pair with it.
        if (!partner) continue;
        // When several variables share the partner's name, the first in file order is taken.
        auto const v = std::find(standard_names.begin(), standard_names.end(), partner);
        if (v != standard_names.end()) {
            pair.u = &file.variables()[k];
            pair.v = &file.variables()[static_cast<std::size_t>(v - standard_names.begin())];
            return pair;
        }
    }
    for (auto [u, v] : common_names) {
        if (usable(file.variable(u)) && usable(file.variable(v))) {
            pair.u = file.variable(u);
            pair.v = file.variable(v);
            return pair;
        }
    }
    pair.error =
        "no velocity variables found (by standard_name, or named u/v, uo/vo, U/V, u10/v10, uas/vas, "
        "water_u/water_v); name them with " +
        read_option_mark(ReadOption::u) + " and " + read_option_mark(ReadOption::v) +
        "; variables present: " + file.variable_list();
    return pair;
}

NcVariable const* coordinate_variable(NcFile const& file, NcDimension const& dimension) {
    NcVariable const* v = file.variable(dimension.name);
    // Sharing the name is not enough: the variable must be one-dimensional over this very
    // dimension, compared by id.
    if (!v || v->dimensions.size() != 1 || v->dimensions[0] != dimension.id || !is_numeric(v->type)) return nullptr;
    return v;
}

namespace {

enum class Axis { none, x, y };

// The first clue that decides wins: axis, then standard_name, then units, then the dimension's own
// name. A dimension called "x" whose coordinate variable has axis "Y" therefore counts as y.
Axis axis_of(NcFile const& file, NcDimension const& dimension) {
    std::string_view const name = dimension.name;
    NcVariable const* const c = coordinate_variable(file, dimension);
    if (c) {
        std::string const axis = file.text_attribute(*c, "axis").value_or("");
        if (axis == "X" || axis == "x") return Axis::x;
        if (axis == "Y" || axis == "y") return Axis::y;
        std::string const standard = file.text_attribute(*c, "standard_name").value_or("");
        if (standard == "longitude" || standard == "grid_longitude" || standard == "projection_x_coordinate")
            return Axis::x;
        if (standard == "latitude" || standard == "grid_latitude" || standard == "projection_y_coordinate")
            return Axis::y;
        std::string const units = file.text_attribute(*c, "units").value_or("");
        if (units == "degrees_east" || units == "degree_east" || units == "degrees_E") return Axis::x;
        if (units == "degrees_north" || units == "degree_north" || units == "degrees_N") return Axis::y;
    }
    for (std::string_view x : {"x", "lon", "longitude", "X"})
        if (name == x) return Axis::x;
    for (std::string_view y : {"y", "lat", "latitude", "Y"})
        if (name == y) return Axis::y;
    return Axis::none;
}

}  // namespace

// Results are positions in the variable's dimension list, x first, not dimension ids. The variable
// needs at least two dimensions, or the subtractions in the fallback wrap around.
SpatialDimensions find_spatial_dimensions(NcFile const& file, NcVariable const& v) {
    std::vector<std::size_t> xs, ys;
    for (std::size_t k = 0; k < v.dimensions.size(); ++k) {
        Axis const axis = axis_of(file, file.dimension(v.dimensions[k]));
        if (axis == Axis::x) xs.push_back(k);
        if (axis == Axis::y) ys.push_back(k);
    }
    // Both axes must be found exactly once. Dimensions (time, lat, lon) give x = 2 and y = 1. If
    // one is missing or appears twice, the other is dropped too and the last two dimensions are
    // used, y before x.
    if (xs.size() == 1 && ys.size() == 1) return {xs[0], ys[0]};
    return {v.dimensions.size() - 1, v.dimensions.size() - 2};
}

}  // namespace corvane::formats::detail
