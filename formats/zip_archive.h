#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The members of a zip archive held in memory, as numpy.savez (stored) and
// numpy.savez_compressed (deflated) write them, zip64 records included.
// Every offset and size read from the archive is checked against its bytes.

namespace corvane::formats {

struct ZipMember {
    std::string name;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::string_view compressed;  // the member's bytes in the archive
};

struct ZipDirectory {
    std::vector<ZipMember> members;
    std::string error;  // without a file name
};

ZipDirectory read_zip_directory(std::string_view archive);

// The member's content: a view into the archive when stored, else inflated
// into `storage` and checked against its CRC. "" or the problem.
std::string member_content(ZipMember const& member, std::string& storage, std::string_view& content);

// Inflates a deflated member piece by piece (at most `piece_size` bytes
// each) into sink(piece), which returns false to stop; then checks the size
// and CRC. "" or the problem; "" too when the sink stopped.
std::string inflate_member(ZipMember const& member, std::size_t piece_size,
                           std::function<bool(std::string_view)> const& sink);

// "" when the member is stored or deflated, else why it cannot be read.
std::string method_problem(ZipMember const& member);

}  // namespace corvane::formats
