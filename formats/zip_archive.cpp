/*
 * Reads a zip archive held in memory. The directory reader finds the end record from the back,
 * takes the directory's place from it (or from the zip64 record), then walks the entries and ties
 * each member to its bytes, with a range check before each read at a claimed offset. It copies no
 * member data, so the archive's bytes must outlive the directory. Content comes in a second step:
 * a stored member is handed out as a view, a deflated one runs through zlib in pieces. Problems
 * travel back as text, and an empty string means success.
 */
#include "formats/zip_archive.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

#include "field/bounded_read.h"

namespace corvane::formats {

namespace {

// Signatures are compared as little-endian numbers, so 0x04034b50 stands for the bytes 50 4b 03 04
// in the archive.
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::size_t end_record_size = 22;
// The comment's length is a 16-bit field, which bounds how far back the end record can lie.
constexpr std::size_t max_comment = 0xffff;

// Deflate cannot shrink data by more than about 1032 to 1; a member that
// claims more is refused before its buffer is allocated.
constexpr std::uint64_t max_deflate_ratio = 1032;

// Does no bounds check: the caller makes sure that at + size lies within the bytes, and size is at
// most 8. The cast through unsigned char keeps bytes from 0x80 up from being sign-extended over
// the higher ones.
std::uint64_t le(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < size; ++k)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return value;
}

// Subtracts rather than adds so that huge claims cannot wrap. With 100 bytes, at 90 and size 2^64
// - 1, the sum would wrap to 89 and pass, while here the size is compared with 10 and refused. A
// true result also means that both values fit in size_t.
bool fits(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
    return at <= bytes.size() && size <= bytes.size() - at;
}

std::string method_name(std::uint16_t method) {
    switch (method) {
    case 12: return "bzip2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    default: return "method " + std::to_string(method);
    }
}

// The zip64 extended information of a central directory entry replaces the
// fields that hold all ones, in this order.
bool apply_zip64_extra(std::string_view extra, ZipMember& member, std::uint64_t& local_offset, bool wide_size,
                       bool wide_compressed, bool wide_offset) {
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        std::uint64_t const id = le(extra, at, 2);
        std::uint64_t const length = le(extra, at + 2, 2);
        // The loop condition guarantees four header bytes, so this subtraction cannot wrap.
        if (length > extra.size() - at - 4) return false;
        if (id == 0x0001) {
            std::string_view const data = extra.substr(at + 4, static_cast<std::size_t>(length));
            std::size_t k = 0;
            auto take = [&](std::uint64_t& field) {
                if (k + 8 > data.size()) return false;
                field = le(data, k, 8);
                k += 8;
                return true;
            };
            // Only fields that were all ones are present, packed without gaps. With a wide size
            // and a wide offset but a normal compressed size, bytes 0 to 7 are the size and bytes
            // 8 to 15 the offset, so taking a field that is not wide would shift the rest.
            if (wide_size && !take(member.size)) return false;
            if (wide_compressed && !take(member.compressed_size)) return false;
            if (wide_offset && !take(local_offset)) return false;
            return true;
        }
        at += 4 + static_cast<std::size_t>(length);
    }
    // Having no zip64 block is an error only if some field needed one.
    return !(wide_size || wide_compressed || wide_offset);
}

}  // namespace

ZipDirectory read_zip_directory(std::string_view archive) {
    ZipDirectory directory;
    // Drops the members gathered so far, so a directory with an error never carries a partial
    // list.
    auto fail = [&](std::string message) {
        directory.members.clear();
        directory.error = std::move(message);
        return directory;
    };
    // The size test comes first: it makes the read at 0 valid and keeps the subtractions of
    // end_record_size below from wrapping.
    if (archive.size() < end_record_size || le(archive, 0, 4) != local_signature)
        return fail("it is not a zip archive (an .npz is one): it does not start with a zip member");
    // The end record is the last thing in the archive but for its comment.
    std::size_t const lowest =
        archive.size() > end_record_size + max_comment ? archive.size() - end_record_size - max_comment : 0;
    std::size_t end_at = std::string_view::npos;
    // Starts one too high because at-- compares before it decrements. For 100 bytes, at begins as
    // 79 and the first position tried is 78, which is 100 - 22; the last one tried is lowest
    // itself.
    for (std::size_t at = archive.size() - end_record_size + 1; at-- > lowest;)
        if (le(archive, at, 4) == end_signature) {
            end_at = at;
            break;
        }
    if (end_at == std::string_view::npos) return fail("the zip archive is truncated: its end record is missing");
    std::uint64_t entries = le(archive, end_at + 10, 2);
    std::uint64_t directory_size = le(archive, end_at + 12, 4);
    std::uint64_t directory_at = le(archive, end_at + 16, 4);
    // One field of all ones is enough to send the reader to the zip64 record, which then replaces
    // all three values.
    if (entries == 0xffff || directory_size == 0xffffffff || directory_at == 0xffffffff) {
        if (end_at < 20 || le(archive, end_at - 20, 4) != zip64_locator_signature)
            return fail("the zip archive's zip64 locator is missing");
        // The locator is the 20 bytes just before the end record, and it holds the zip64 record's
        // offset from the start of the archive.
        std::uint64_t const record_at = le(archive, end_at - 20 + 8, 8);
        if (!fits(archive, record_at, 56) || le(archive, static_cast<std::size_t>(record_at), 4) != zip64_end_signature)
            return fail("the zip archive's zip64 end record is missing or damaged");
        std::size_t const r = static_cast<std::size_t>(record_at);
        entries = le(archive, r + 32, 8);
        directory_size = le(archive, r + 40, 8);
        directory_at = le(archive, r + 48, 8);
    }
    if (!fits(archive, directory_at, directory_size))
        return fail("the zip archive's directory (" + std::to_string(directory_size) + " bytes at " +
                    std::to_string(directory_at) + ") lies beyond its " + std::to_string(archive.size()) + " bytes");
    constexpr std::uint64_t entry_size = 46;
    // Each entry takes at least 46 bytes, so a directory of 460 bytes can hold 10 at most.
    // Checking this first keeps the reserve below in proportion to the archive's real size.
    if (entries > directory_size / entry_size)
        return fail("the zip archive's directory claims " + std::to_string(entries) + " members but has room for " +
                    std::to_string(directory_size / entry_size));
    directory.members.reserve(static_cast<std::size_t>(entries));
    std::size_t at = static_cast<std::size_t>(directory_at);
    std::size_t const directory_end = at + static_cast<std::size_t>(directory_size);
    for (std::uint64_t k = 0; k < entries; ++k) {
        std::string const which = "member " + std::to_string(k + 1) + " of the zip archive";
        // Here at never exceeds directory_end, since the length check below runs before at moves
        // on; the subtraction therefore cannot wrap.
        if (directory_end - at < entry_size || le(archive, at, 4) != central_signature)
            return fail("the directory entry of " + which + " is damaged");
        ZipMember member;
        std::uint64_t const flags = le(archive, at + 8, 2);
        member.method = static_cast<std::uint16_t>(le(archive, at + 10, 2));
        member.crc = static_cast<std::uint32_t>(le(archive, at + 16, 4));
        member.compressed_size = le(archive, at + 20, 4);
        member.size = le(archive, at + 24, 4);
        std::size_t const name_length = static_cast<std::size_t>(le(archive, at + 28, 2));
        std::size_t const extra_length = static_cast<std::size_t>(le(archive, at + 30, 2));
        std::size_t const comment_length = static_cast<std::size_t>(le(archive, at + 32, 2));
        std::uint64_t local_at = le(archive, at + 42, 4);
        if (directory_end - at - entry_size < name_length + extra_length + comment_length)
            return fail("the directory entry of " + which + " runs past the directory");
        member.name = std::string(archive.substr(at + entry_size, name_length));
        std::string_view const extra = archive.substr(at + entry_size + name_length, extra_length);
        // The three flags are worked out before the call, so they still describe the 32-bit fields
        // when the function overwrites them.
        if (!apply_zip64_extra(extra, member, local_at, member.size == 0xffffffff, member.compressed_size == 0xffffffff,
                               local_at == 0xffffffff))
            return fail("the zip64 sizes of '" + member.name + "' are missing");
        at += entry_size + name_length + extra_length + comment_length;
        // Bit 0 of the flags marks an encrypted member. One such member fails the whole directory,
        // whereas an unsupported compression method is refused only when the member's content is
        // asked for.
        if (flags & 1) return fail("the member '" + member.name + "' is encrypted");
        if (!fits(archive, local_at, 30) || le(archive, static_cast<std::size_t>(local_at), 4) != local_signature)
            return fail("the member '" + member.name + "' is missing at byte " + std::to_string(local_at));
        std::size_t const local = static_cast<std::size_t>(local_at);
        // The name and extra lengths are read again from the local header, because they may differ
        // from those in the directory entry.
        std::uint64_t const data_at = local_at + 30 + le(archive, local + 26, 2) + le(archive, local + 28, 2);
        if (!fits(archive, data_at, member.compressed_size))
            return fail("the zip archive is truncated: the " + std::to_string(member.compressed_size) + " bytes of '" +
                        member.name + "' run past its end");
        // A view, not a copy: it is valid only as long as the archive's bytes are.
        member.compressed =
            archive.substr(static_cast<std::size_t>(data_at), static_cast<std::size_t>(member.compressed_size));
        directory.members.push_back(std::move(member));
    }
    return directory;
}

std::string method_problem(ZipMember const& member) {
    if (member.method == 0 || member.method == 8) return {};
    return "the member '" + member.name + "' is compressed with " + method_name(member.method) +
           "; only stored and deflated members can be read (numpy.savez and numpy.savez_compressed)";
}

std::string inflate_member(ZipMember const& member, std::size_t piece_size,
                           std::function<bool(std::string_view)> const& sink) {
    std::string const which = "the member '" + member.name + "'";
    // Ten compressed bytes may claim up to 10 * 1032 + 1024 = 11344 bytes. The constant term
    // leaves room for very small members.
    if (member.size > member.compressed_size * max_deflate_ratio + 1024 || member.size > input_size_limit())
        return which + " claims " + std::to_string(member.size) + " bytes from " +
               std::to_string(member.compressed_size) + ", more than deflate or the input limit allows";
    z_stream stream{};
    // Negative window bits select raw deflate, as zip members carry no zlib header or checksum;
    // hence the separate CRC below.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return which + " cannot be inflated: zlib failed to start";
    // At least one byte even for an empty member, so that inflate has output space while it
    // reaches the end of the stream.
    std::string piece(std::min<std::uint64_t>(piece_size, std::max<std::uint64_t>(member.size, 1)), '\0');
    auto* const in_begin = reinterpret_cast<Bytef*>(const_cast<char*>(member.compressed.data()));
    stream.next_in = in_begin;
    // zlib counts its input in 32 bits: hand it the member in parts below that.
    constexpr std::size_t part = std::size_t{1} << 30;
    std::uint64_t produced = 0;
    std::uint64_t crc = crc32_z(0L, Z_NULL, 0);
    int status = Z_OK;
    bool stopped = false;
    while (status == Z_OK && !stopped) {
        std::size_t const consumed = static_cast<std::size_t>(stream.next_in - in_begin);
        // Worked out anew on each pass from how far next_in has moved, so input left unread by a
        // full output buffer is offered again. Once the input is used up without an end of stream,
        // inflate makes no progress, returns an error status and ends the loop.
        stream.avail_in = static_cast<uInt>(std::min(part, member.compressed.size() - consumed));
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        std::size_t const got = piece.size() - stream.avail_out;
        produced += got;
        // Leaves before the sink is called, so the sink never receives more than member.size bytes
        // in all.
        if (produced > member.size) break;
        crc = crc32_z(crc, reinterpret_cast<Bytef const*>(piece.data()), got);
        // The view is valid only during the call, as the next pass overwrites the buffer. The sink
        // gets its pieces before the CRC is known, so its results count only once the function has
        // returned "". A last pass may yield no bytes and just the end of the stream, and is not
        // passed on.
        if (got > 0 && !sink(std::string_view(piece.data(), got))) stopped = true;
    }
    std::string const reason = stream.msg ? std::string(" (") + stream.msg + ")" : std::string();
    inflateEnd(&stream);
    // A stop by the sink comes before the checks, so "" does not then vouch for size or CRC.
    if (stopped) return {};
    if (status != Z_STREAM_END || produced != member.size)
        return which + " is damaged: inflating it gave " + std::to_string(produced) +
               (produced > member.size ? " or more" : "") + " of its " + std::to_string(member.size) + " bytes" +
               reason;
    if (crc != member.crc) return which + " is damaged: its CRC does not match";
    return {};
}

// On a problem content is left as it was, though storage may hold part of the data. After
// inflating, content points into storage, which must then stay alive and unchanged.
std::string member_content(ZipMember const& member, std::string& storage, std::string_view& content) {
    if (std::string const problem = method_problem(member); !problem.empty()) return problem;
    if (member.method == 0) {
        // A stored member's CRC is not computed: its bytes become numbers
        // whatever they hold, every size and shape is checked anyway, and the
        // CRC cost a third of the reading time of a large field.
        if (member.size != member.compressed_size)
            return "the member '" + member.name + "' is stored, but its sizes differ (" + std::to_string(member.size) +
                   " and " + std::to_string(member.compressed_size) + ")";
        content = member.compressed;
        return {};
    }
    storage.clear();
    constexpr std::size_t piece = std::size_t{1} << 20;
    if (std::string const problem = inflate_member(member, piece,
                                                   [&](std::string_view bytes) {
                                                       // Grown as the bytes come, not sized by the
                                                       // directory's claim.
                                                       storage.append(bytes);
                                                       return true;
                                                   });
        !problem.empty())
        return problem;
    // Set only after the last append, since growing the string can move its bytes.
    content = storage;
    return {};
}

}  // namespace corvane::formats
