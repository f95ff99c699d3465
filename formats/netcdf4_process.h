#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/read_field.h"

// NetCDF-4 files are HDF5 files, and the HDF5 library does not survive every
// damaged one: it crashes, aborts or loops for ever, and no check from
// outside can tell such a file beforehand. So they are read by a program of
// their own, corvane-netcdf4-reader (formats/netcdf4_reader/), in a child
// process under limits on its memory and its time. It takes the file's bytes
// in a memory file and sends the grid back through a pipe; this side checks
// all it receives and makes the field. A crash, a limit or a timeout in the
// child is one refusal naming the file; the caller lives on.
//
// The program is found beside the code that calls it (the Python module's
// folder, or the folder of the running program), else where the build put it.

namespace corvane::formats::detail {

FieldReadResult read_netcdf4_in_child(std::string_view bytes, std::string const& name, ReadOptions const& options);

// The reader program's path; "" when there is none.
std::string const& netcdf4_reader_path();

// What goes between the two: the child's file descriptors, its arguments, and
// the header of its answer, in the machine's own byte order.
namespace netcdf4_child {

constexpr int input_fd = 3;   // a memory file holding the file's bytes
constexpr int answer_fd = 4;  // the pipe the answer goes into

// argv: program, address-space limit in bytes (0: none), processor seconds,
// the name for messages, u, v, then "dimension=index" for each index chosen.
constexpr int fixed_arguments = 6;

constexpr std::uint32_t magic = 0x344e4356;  // "VCN4", and the layout's version below
constexpr std::uint32_t version = 1;

enum class Answer : std::uint32_t { grid = 1, refusal = 2, out_of_memory = 3 };

struct Header {
    std::uint32_t magic = netcdf4_child::magic;
    std::uint32_t version = netcdf4_child::version;
    Answer answer = Answer::refusal;
    std::uint32_t reserved = 0;
    std::int64_t nx = 0, ny = 0;  // the grid's counts (for Answer::grid)
    double origin_x = 0, origin_y = 0, spacing_x = 1, spacing_y = 1;
    std::uint64_t payload_bytes = 0;  // nx * ny samples of two doubles, or the refusal's text
};

// The longest refusal taken back; the readers' messages are far shorter.
constexpr std::uint64_t max_refusal_bytes = 1 << 16;

}  // namespace netcdf4_child

}  // namespace corvane::formats::detail
