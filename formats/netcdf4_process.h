#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/read_field.h"

// NetCDF-4 files are HDF5 files, and the HDF5 library does not survive every
// damaged one: it crashes, aborts or loops for ever, and no check from
// outside can tell such a file beforehand. So they are read by a program of
// their own, corvane-netcdf4-reader (formats/netcdf4_reader/), in a child
// process under limits on its memory and its time. One such reader serves
// the whole calling process, a request at a time (netcdf4_reader_process.h):
// it is handed the open file (or a memory file holding bytes read from a
// pipe), writes the samples into memory it shares with this side and
// answers with the grid's header; this side checks all it receives and makes
// the field. A crash, a limit or a timeout in the child is one refusal
// naming the file, and the next read starts a new reader; the caller lives on.
//
// The program is found beside the code that calls it (the Python module's
// folder, or the folder of the running program), else where the build put it.

namespace corvane::formats::detail {

// `descriptor`: the open regular file `bytes` are mapped from, or -1.
FieldReadResult read_netcdf4_in_child(std::string_view bytes, int descriptor, std::string const& name,
                                      ReadOptions const& options);

// The reader program's path; "" when there is none.
std::string const& netcdf4_reader_path();

// What goes between the two: the child's file descriptors, its arguments, the
// request and the header of its answer, in the machine's own byte order.
namespace netcdf4_child {

constexpr int socket_fd = 3;   // a packet socket: requests in, answers out
constexpr int samples_fd = 4;  // the shared memory file the samples go into, sealed against shrinking

// argv: program, the caller's process id.

constexpr std::uint32_t magic = 0x344e4356;  // "VCN4", and the layout's version below
constexpr std::uint32_t version = 4;

// A request's fixed part; the name for messages, u, v and the series'
// dimension, and "dimension=index" for each index chosen follow, each ended
// by a NUL. The
// input file's descriptor comes beside it (SCM_RIGHTS).
struct Request {
    std::uint32_t magic = netcdf4_child::magic;
    std::uint32_t version = netcdf4_child::version;
    std::uint64_t sequence = 0;       // counts the caller's requests
    std::uint64_t file_bytes = 0;     // how much of the input file to read
    std::uint64_t address_space = 0;  // the limit while reading, in bytes (0: none)
    double seconds = 0;               // the processor time the read may take
    std::int64_t series_index = -1;   // the frame of a series, or -1
};

constexpr std::size_t max_request_bytes = 1 << 16;

enum class Answer : std::uint32_t { grid = 1, refusal = 2, out_of_memory = 3 };

struct Header {
    std::uint32_t magic = netcdf4_child::magic;
    std::uint32_t version = netcdf4_child::version;
    Answer answer = Answer::refusal;
    std::uint32_t description_bytes = 0;  // a grid's description (description_text) after the header
    std::int64_t nx = 0, ny = 0;          // the grid's counts (for Answer::grid)
    double origin_x = 0, origin_y = 0, spacing_x = 1, spacing_y = 1;
    std::uint64_t series_length = 0;  // the entries of the series' dimension (for Answer::grid of a frame)
    double series_coordinate = 0;     // the frame's coordinate on that dimension, where has_series_coordinate
    std::uint64_t has_series_coordinate = 0;
    std::uint64_t payload_bytes = 0;  // nx * ny samples of two doubles, or the refusal's text
};
// An answer is one packet: the header, then a refusal's text or a grid's
// description; a grid's samples are in the shared memory file.

// A grid's description as it travels: its twelve texts (x, y, u and time: name,
// long_name, units) each ended by a NUL, at most max_refusal_bytes in all
// (longer texts are left empty). Read back only when it is exactly that.
std::string description_text(FieldDescription const& description);
std::optional<FieldDescription> description_of(std::string_view text);

// The shared memory file's first page: how far the child has come with the
// request it names, so that this side copies the samples that are final
// while the child reads the rest. The samples follow the page.
struct Progress {
    std::atomic<std::uint64_t> sequence;  // the request's (count and filled are reset before it is set)
    std::atomic<std::uint64_t> count;     // the grid's samples, once known
    std::atomic<std::uint64_t> filled;    // how many of the first are final
};
constexpr std::size_t samples_offset = 4096;

// The longest refusal taken back; the readers' messages are far shorter.
constexpr std::uint64_t max_refusal_bytes = 1 << 16;

}  // namespace netcdf4_child

}  // namespace corvane::formats::detail
