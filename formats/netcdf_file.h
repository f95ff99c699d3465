#pragma once

#include <optional>
#include <string>
#include <vector>

#include <netcdf.h>

// The parts of a NetCDF file the reader looks at, over the C library: the
// variables with their dimensions and attributes, and the choice of the two
// velocity components and of the two spatial dimensions.

namespace corvane::formats::detail {

struct NcDimension {
    int id = 0;
    std::string name;
    std::size_t length = 0;
};

struct NcVariable {
    int id = 0;
    std::string name;
    nc_type type = NC_NAT;
    std::vector<int> dimensions;  // ids, slowest first
};

// An open file, closed when this goes away.
class NcFile {
public:
    NcFile() = default;
    NcFile(NcFile const&) = delete;
    NcFile& operator=(NcFile const&) = delete;
    ~NcFile() {
        if (open_) nc_close(id_);
    }

    // Opens the bytes in memory (the library reads them in place); "" or the library's reason.
    std::string open(std::string const& name, void const* bytes, std::size_t size);
    int id() const { return id_; }

    std::vector<NcVariable> const& variables() const { return variables_; }
    NcVariable const* variable(std::string const& name) const;
    NcDimension dimension(int id) const;
    std::string variable_list() const;  // "a, b, c" for messages

    std::optional<std::string> text_attribute(NcVariable const& v, char const* name) const;
    // The values of a numeric attribute, converted to double; none when absent or not numeric.
    std::vector<double> number_attribute(NcVariable const& v, char const* name) const;

private:
    int id_ = 0;
    bool open_ = false;
    std::size_t size_ = 0;
    std::vector<NcVariable> variables_;
};

bool is_numeric(nc_type type);
std::size_t nc_type_size(nc_type type);

// The u and v variables: the ones named, else a pair of CF standard names
// (eastward/northward, x_/y_ kinds), else a common pair of names. Sets
// `error` when there is none.
struct VelocityPair {
    NcVariable const* u = nullptr;
    NcVariable const* v = nullptr;
    std::string error;
};
VelocityPair find_velocity(NcFile const& file, std::string const& u_name, std::string const& v_name);

// The positions, in the variable's dimension list, of the x and y dimensions:
// those whose coordinate variables say so (axis, standard_name, units, or
// the usual names), else the last two (CF's order ... y, x).
struct SpatialDimensions {
    std::size_t x = 0, y = 0;
};
SpatialDimensions find_spatial_dimensions(NcFile const& file, NcVariable const& v);

// The 1-D coordinate variable of a dimension: same name, that dimension only.
NcVariable const* coordinate_variable(NcFile const& file, NcDimension const& dimension);

}  // namespace corvane::formats::detail
