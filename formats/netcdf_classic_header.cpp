// The header of a classic NetCDF file (CDF-1, CDF-2 and CDF-5), walked
// before the library opens it. The library allocates what the header's
// counts ask for before it checks them against the file, so a few damaged
// bytes could make it ask for gigabytes; here every count is checked
// against the bytes that are left first.
//
//   header    = magic numrecs dim_list gatt_list var_list
//   magic     = 'C' 'D' 'F' version          version 1, 2 or 5
//   dim_list  = ABSENT | 0x0A count dim*      dim  = name length
//   gatt_list = ABSENT | 0x0C count attr*     attr = name type count values (padded to 4)
//   var_list  = ABSENT | 0x0B count var*      var  = name count dimid* vatt_list type vsize begin
//   name      = count bytes (padded to 4)
//
// Counts, lengths and dimension ids take 8 bytes in CDF-5, 4 otherwise;
// begin takes 4 bytes in CDF-1 and 8 in the others. All are big-endian.
//
// Then each variable's data (at begin, vsize bytes; record variables once
// per record, records of all of them interleaved) must lie in the file: a
// truncated file is refused here, with the variable named.

#include "formats/netcdf_classic_header.h"

#include <cstdint>
#include <vector>

namespace corvane::formats::detail {

namespace {

class HeaderWalk {
public:
    HeaderWalk(std::string_view bytes, int version) : bytes_(bytes), wide_(version == 5), version_(version) {}

    std::string walk() {
        pos_ = 4;
        if (!count(records_)) return "the header ends in the record count";
        if (std::string e = list(0x0A, "dimension"); !e.empty()) return e;
        if (std::string e = list(0x0C, "global attribute"); !e.empty()) return e;
        if (std::string e = list(0x0B, "variable"); !e.empty()) return e;
        return check_data();
    }

private:
    bool skip(std::uint64_t n) {
        if (n > bytes_.size() - pos_) return false;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool word(std::size_t size, std::uint64_t& value) {
        if (size > bytes_.size() - pos_) return false;
        value = 0;
        for (std::size_t k = 0; k < size; ++k) value = value << 8 | static_cast<unsigned char>(bytes_[pos_ + k]);
        pos_ += size;
        return true;
    }
    bool count(std::uint64_t& value) { return word(wide_ ? 8 : 4, value); }
    // Each item of a list takes at least this many bytes, so a count is
    // impossible when the rest of the file cannot hold that many items.
    bool plausible(std::uint64_t items, std::uint64_t least) const { return items <= (bytes_.size() - pos_) / least; }

    bool name() {
        std::uint64_t length = 0;
        if (!count(length) || length > bytes_.size() - pos_) return false;
        last_name_ = bytes_.substr(pos_, static_cast<std::size_t>(length));
        return skip((length + 3) / 4 * 4);
    }

    struct Extent {
        std::string_view name;
        bool record;
        std::uint64_t size, begin;
    };

    std::string check_data() const {
        std::uint64_t record_size = 0;
        for (Extent const& v : variables_)
            if (v.record) record_size += v.size;
        // Streaming files give no record count.
        std::uint64_t const records = records_ == (wide_ ? ~std::uint64_t{0} : 0xFFFFFFFFu) ? 0 : records_;
        // CDF-1 and CDF-2 write this size for a variable too large for the field.
        std::uint64_t const unknown = wide_ ? ~std::uint64_t{0} : 0xFFFFFFFFu;
        for (Extent const& v : variables_) {
            if (v.size == unknown || (v.record && records == 0)) continue;
            std::uint64_t end = 0, spread = 0;
            bool overflow = v.record && __builtin_mul_overflow(records - 1, record_size, &spread);
            overflow =
                overflow || __builtin_add_overflow(v.begin, spread, &end) || __builtin_add_overflow(end, v.size, &end);
            // A lone record variable's records are not padded to 4 bytes; its size is.
            std::uint64_t const slack = v.record ? 3 * records : 0;
            if (overflow || end - std::min(end, slack) > bytes_.size())
                return "the file is truncated: the data of variable " + std::string(v.name) + " ends at byte " +
                       (overflow ? std::string("beyond 2^64") : std::to_string(end)) + ", but the file has " +
                       std::to_string(bytes_.size()) + " bytes";
        }
        return {};
    }

    std::string list(std::uint64_t tag, char const* what) {
        std::uint64_t kind = 0, items = 0;
        if (!word(4, kind) || !count(items)) return std::string("the header ends in the ") + what + " list";
        if (kind == 0 && items == 0) return {};
        if (kind != tag) return std::string("the header's ") + what + " list is damaged";
        std::size_t const least = wide_ ? 16 : 8;
        if (!plausible(items, least))
            return "the header declares " + std::to_string(items) + " " + what + "s, more than the file holds";
        for (std::uint64_t k = 0; k < items; ++k) {
            bool ok = name();
            if (tag == 0x0A) {
                std::uint64_t length = 0;
                ok = ok && count(length);
                // Length 0 marks the one unlimited (record) dimension.
                if (length == 0) ok = ok && ++unlimited_ == 1;
                dimensions_.push_back(length);
            } else if (tag == 0x0C) {
                ok = ok && attribute_values();
            } else {
                ok = ok && variable();
            }
            if (!ok) return std::string("the header ends or is damaged in ") + what + " " + std::to_string(k);
        }
        return {};
    }

    bool variable() {
        Extent v{last_name_, false, 0, 0};
        std::uint64_t dims = 0, first = 0, type = 0;
        if (!count(dims) || !plausible(dims, wide_ ? 8 : 4)) return false;
        for (std::uint64_t d = 0; d < dims; ++d) {
            std::uint64_t id = 0;
            // The record dimension can only come first; the library divides by the others' lengths.
            if (!count(id) || id >= dimensions_.size() || (d > 0 && dimensions_[static_cast<std::size_t>(id)] == 0))
                return false;
            if (d == 0) first = id;
        }
        // A record variable's first dimension is the unlimited one, of length 0.
        v.record = dims > 0 && first < dimensions_.size() && dimensions_[static_cast<std::size_t>(first)] == 0;
        if (!list(0x0C, "attribute").empty() || !word(4, type) || !count(v.size) ||
            !word(version_ == 1 ? 4 : 8, v.begin))
            return false;
        // The library divides by the type's size: only the format's own types.
        if (type < 1 || type > (wide_ ? 11u : 6u)) return false;
        variables_.push_back(v);
        return true;
    }

    bool attribute_values() {
        std::uint64_t type = 0, values = 0;
        if (!word(4, type) || !count(values)) return false;
        std::uint64_t size = 0;
        switch (type) {
        case 1:
        case 2:
        case 7: size = 1; break;  // byte, char, ubyte
        case 3:
        case 8: size = 2; break;  // short, ushort
        case 4:
        case 5:
        case 9: size = 4; break;  // int, float, uint
        case 6:
        case 10:
        case 11: size = 8; break;  // double, int64, uint64
        default: return false;
        }
        return plausible(values, size) && skip((values * size + 3) / 4 * 4);
    }

    std::string_view bytes_;
    bool wide_;
    int version_;
    std::size_t pos_ = 0;
    std::uint64_t records_ = 0;
    int unlimited_ = 0;
    std::string_view last_name_;
    std::vector<std::uint64_t> dimensions_;
    std::vector<Extent> variables_;
};

}  // namespace

std::string check_classic_header(std::string_view bytes) {
    if (bytes.size() < 4 || !bytes.starts_with("CDF")) return {};
    int const version = static_cast<unsigned char>(bytes[3]);
    if (version != 1 && version != 2 && version != 5)
        return "unknown classic format version " + std::to_string(version);
    return HeaderWalk(bytes, version).walk();
}

}  // namespace corvane::formats::detail
