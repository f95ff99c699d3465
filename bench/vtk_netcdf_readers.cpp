// Reading a float32 field of 2048 x 2048 nodes from the page cache, through
// read_field, as legacy VTK (BINARY and ASCII), as VTK XML image data
// (appended raw, inline base64, inline base64 zlib-compressed) and as NetCDF (64-bit offset, NetCDF-4 plain and
// deflated). The files are written once into a temporary folder, laid out
// as VTK's XML writer and the NetCDF library write them, and read again
// and again, so they come from the page cache. Throughput is of the file's
// bytes.
//
// NetCDF-4 files are read by a reader process that the first read starts
// and the later ones reuse (formats/netcdf4_process.h): the loops measure
// the steady state, and BM_read_netcdf4_first_read what the first read of
// a process costs, the reader's start and the libraries' loading included.
//
// The *_peak_memory runs read once in a child process and report the
// child's peak resident memory above what it had before reading, beside the
// samples' size (2048 * 2048 * 16 bytes, 64 MiB) and the file's.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "field/bounded_read.h"
#include "formats/read_field.h"

namespace {

using namespace corvane;

// Nodes along each side of the large grids. One float32 vector field with three components is 2048
// * 2048 * 12 = 50331648 bytes, which still fits the UInt32 length words written below.
constexpr int n = 2048;

// Both components are computed in float from the node indices alone, so every file holds the same
// field and no input data is needed.
float u_at(int i, int j) { return std::sin(i * 0.01f) * std::cos(j * 0.013f); }
float v_at(int i, int j) { return std::cos(i * 0.011f + j * 0.007f); }

// Each three bytes become four digits of six bits; a short last group is filled with zero bits and
// padded with '='. The single byte 77 gives bits = 77 << 16, so digits 19 and 16, and the text
// "TQ==".
std::string base64(std::string const& bytes) {
    static char const digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // Through unsigned char, because a negative plain char would be sign-extended and push the
        // digit index past the table.
        std::uint32_t const b0 = static_cast<unsigned char>(bytes[k]);
        std::uint32_t const b1 = k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) : 0;
        std::uint32_t const b2 = k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0;
        std::uint32_t const bits = b0 << 16 | b1 << 8 | b2;
        // No mask is needed here: bits stays below 2^24, so the shift leaves at most 63.
        text += digits[bits >> 18];
        text += digits[(bits >> 12) & 63];
        text += k + 1 < bytes.size() ? digits[(bits >> 6) & 63] : '=';
        text += k + 2 < bytes.size() ? digits[bits & 63] : '=';
    }
    return text;
}

// Copies the value in the machine's own byte order, so the documents' byte_order="LittleEndian"
// holds on a little-endian machine.
template <typename T>
void append_word(std::string& out, T value) {
    out.append(reinterpret_cast<char const*>(&value), sizeof value);
}

// Three float32 components a node (z = 0), node (i, j) at i + j n, as vtkImageData keeps them.
std::string vector_bytes() {
    std::string bytes;
    bytes.reserve(std::size_t{n} * n * 12);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            append_word(bytes, u_at(i, j));
            append_word(bytes, v_at(i, j));
            append_word(bytes, 0.0f);
        }
    return bytes;
}

// Returns the document up to the end of `array`, with PointData, Piece, ImageData and VTKFile
// still open; the caller adds vti_end and closes VTKFile. `header_type` must match the width of
// the length words the caller writes, and `compressor` is either empty or a whole attribute with
// its leading space.
std::string vti_document(char const* header_type, char const* compressor, std::string const& array) {
    // Extents are inclusive node indices, so 2048 nodes are "0 2047", and the single layer in z is
    // "0 0".
    std::string const extent = "0 " + std::to_string(n - 1) + " 0 " + std::to_string(n - 1) + " 0 0";
    return std::string(
               "<?xml version=\"1.0\"?>\n<VTKFile type=\"ImageData\" version=\"1.0\" byte_order=\"LittleEndian\" "
               "header_type=\"") +
           header_type + "\"" + compressor + ">\n  <ImageData WholeExtent=\"" + extent +
           "\" Origin=\"0 0 0\" Spacing=\"0.5 0.5 1\" Direction=\"1 0 0 0 1 0 0 0 1\">\n  <Piece Extent=\"" + extent +
           "\">\n    <PointData Vectors=\"velocity\">\n" + array;
}
// VTKFile stays open because an AppendedData element has to stand after ImageData but inside
// VTKFile.
std::string const vti_end = "    </PointData>\n  </Piece>\n  </ImageData>\n";

std::string vti_appended_raw(std::string const& data) {
    std::string file = vti_document("UInt64", "",
                                    "      <DataArray type=\"Float32\" Name=\"velocity\" NumberOfComponents=\"3\" "
                                    "format=\"appended\" offset=\"0\"/>\n") +
                       vti_end;
    // The underscore marks where the raw bytes begin; offset="0" counts from the byte after it,
    // which is the first byte of the length word.
    file += "  <AppendedData encoding=\"raw\">\n   _";
    append_word(file, static_cast<std::uint64_t>(data.size()));
    return file + data + "\n  </AppendedData>\n</VTKFile>\n";
}

std::string vti_binary(std::string const& data) {
    std::string payload;
    // The length word and the data are encoded as one run, so no padding falls between them.
    append_word(payload, static_cast<std::uint32_t>(data.size()));
    return vti_document("UInt32", "",
                        "      <DataArray type=\"Float32\" Name=\"velocity\" NumberOfComponents=\"3\" "
                        "format=\"binary\">\n        " +
                            base64(payload + data) + "\n      </DataArray>\n") +
           vti_end + "</VTKFile>\n";
}

// VTK's layout: 32 KiB blocks, the header base64-encoded on its own, then the blocks.
std::string vti_zlib(std::string const& data) {
    // Rounded up, so that a partial last block is counted. The 50331648 bytes here make exactly
    // 1536 blocks.
    std::size_t const block = 32768, blocks = (data.size() + block - 1) / block;
    std::string header, compressed;
    append_word(header, static_cast<std::uint32_t>(blocks));
    append_word(header, static_cast<std::uint32_t>(block));
    // The size of the partial last block, 0 when the data fills its blocks evenly, as it does here
    // (1536 * 32768 = 50331648).
    append_word(header, static_cast<std::uint32_t>(data.size() % block));
    // compressBound is the worst case for a full block, so one buffer serves every block, even one
    // that does not shrink.
    std::vector<Bytef> buffer(compressBound(block));
    for (std::size_t k = 0; k < blocks; ++k) {
        // compress2 takes the buffer's capacity in `size` and leaves the compressed length there,
        // so it has to be set afresh for each block.
        uLongf size = static_cast<uLongf>(buffer.size());
        std::size_t const length = std::min(block, data.size() - k * block);
        compress2(buffer.data(), &size, reinterpret_cast<Bytef const*>(data.data() + k * block), length,
                  Z_DEFAULT_COMPRESSION);
        // The compressed sizes follow the three leading words in block order. They are known only
        // after compression, which is why header and blocks grow in separate strings.
        append_word(header, static_cast<std::uint32_t>(size));
        compressed.append(reinterpret_cast<char const*>(buffer.data()), size);
    }
    // The two base64 runs are joined, not encoded together, so a reader can decode the header
    // before it knows how long the blocks are. The header is 12 + 4 * 1536 = 6156 bytes, or 8208
    // digits without padding.
    return vti_document(
               "UInt32", " compressor=\"vtkZLibDataCompressor\"",
               "      <DataArray type=\"Float32\" Name=\"velocity\" NumberOfComponents=\"3\" format=\"binary\">\n"
               "        " +
                   base64(header) + base64(compressed) + "\n      </DataArray>\n") +
           vti_end + "</VTKFile>\n";
}

// Legacy VTK STRUCTURED_POINTS as vtkStructuredPointsWriter lays it out:
// big-endian floats in BINARY, nine numbers a line in ASCII.
std::string vtk_legacy(std::string const& data, bool binary) {
    std::string file = "# vtk DataFile Version 3.0\nbenchmark field\n" + std::string(binary ? "BINARY" : "ASCII") +
                       "\nDATASET STRUCTURED_POINTS\nDIMENSIONS " + std::to_string(n) + " " + std::to_string(n) +
                       " 1\nSPACING 0.5 0.5 1\nORIGIN 0 0 0\nPOINT_DATA " + std::to_string(std::size_t{n} * n) +
                       "\nVECTORS velocity float\n";
    std::size_t const values = data.size() / 4;
    if (binary) {
        file.reserve(file.size() + data.size() + 1);
        // Reverses the four bytes of each float, taking `data` to be little-endian: 1.0f goes from
        // 00 00 80 3f to 3f 80 00 00.
        for (std::size_t k = 0; k < values; ++k)
            for (int b = 3; b >= 0; --b) file += data[4 * k + static_cast<std::size_t>(b)];
    } else {
        // "%g" prints at most six significant digits, so a number fits with room to spare, and the
        // ASCII file holds rounded values where the binary one holds the exact floats.
        char number[32];
        for (std::size_t k = 0; k < values; ++k) {
            float value = 0.0f;
            // Copied rather than read through a float pointer, which would break the aliasing
            // rules on a char buffer.
            std::memcpy(&value, data.data() + 4 * k, 4);
            int const length = std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
            file.append(number, static_cast<std::size_t>(length));
            // Nine numbers are three nodes. The 12582912 values leave three for the last line,
            // which the newline added at the end closes.
            file += (k + 1) % 9 == 0 ? '\n' : ' ';
        }
    }
    return file + "\n";
}

// `mode` picks the file format. `deflate` is only for NC_NETCDF4, since the classic formats,
// 64-bit offset among them, have no compression.
bool write_netcdf(std::string const& path, int mode, bool deflate, int side = n) {
    int id = 0, dims[2], x = 0, y = 0, u = 0, v = 0;
    if (nc_create(path.c_str(), mode | NC_CLOBBER, &id) != NC_NOERR) return false;
    // y comes first in `dims` because NetCDF varies the last dimension fastest; this matches the
    // index j * side + i used for the values.
    nc_def_dim(id, "y", static_cast<std::size_t>(side), &dims[0]);
    nc_def_dim(id, "x", static_cast<std::size_t>(side), &dims[1]);
    // A one-dimensional variable named like its dimension is that dimension's coordinate variable,
    // so x and y give the node positions.
    nc_def_var(id, "x", NC_DOUBLE, 1, &dims[1], &x);
    nc_def_var(id, "y", NC_DOUBLE, 1, &dims[0], &y);
    nc_def_var(id, "u", NC_FLOAT, 2, dims, &u);
    nc_def_var(id, "v", NC_FLOAT, 2, dims, &v);
    if (deflate) {
        // Shuffle on, deflate on, level 4. Shuffling groups the bytes of equal significance, which
        // usually helps floats compress.
        nc_def_var_deflate(id, u, 1, 1, 4);
        nc_def_var_deflate(id, v, 1, 1, 4);
    }
    // A classic-format file must leave define mode before any values are written.
    nc_enddef(id);
    std::vector<double> coordinates(static_cast<std::size_t>(side));
    // The same spacing of 0.5 as in the VTK files.
    for (int k = 0; k < side; ++k) coordinates[static_cast<std::size_t>(k)] = 0.5 * k;
    nc_put_var_double(id, x, coordinates.data());
    nc_put_var_double(id, y, coordinates.data());
    // One buffer serves both components: u has to be written out before the second loop overwrites
    // it with v.
    std::vector<float> values(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) values[static_cast<std::size_t>(j * side + i)] = u_at(i, j);
    nc_put_var_float(id, u, values.data());
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) values[static_cast<std::size_t>(j * side + i)] = v_at(i, j);
    nc_put_var_float(id, v, values.data());
    return nc_close(id) == NC_NOERR;
}

// The files, written on first use into a folder removed at exit.
class Files {
public:
    // The first call writes all the files, so callers make it before their timed loop and before
    // they fork. The destructor runs at normal exit of the process.
    static Files const& get() {
        static Files const files;
        return files;
    }
    std::string path(char const* name) const { return (folder_ / name).string(); }

private:
    // The process id in the folder's name keeps benchmark runs going on at the same time apart.
    Files()
        : folder_(std::filesystem::temp_directory_path() / ("corvane-bench-formats-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        std::string const data = vector_bytes();
        std::ofstream(path("binary.vtk"), std::ios::binary) << vtk_legacy(data, true);
        std::ofstream(path("ascii.vtk"), std::ios::binary) << vtk_legacy(data, false);
        std::ofstream(path("appended.vti"), std::ios::binary) << vti_appended_raw(data);
        std::ofstream(path("binary.vti"), std::ios::binary) << vti_binary(data);
        std::ofstream(path("zlib.vti"), std::ios::binary) << vti_zlib(data);
        // The chain stops at the first file that fails, so those after it are not written either.
        if (!write_netcdf(path("offset64.nc"), NC_64BIT_OFFSET, false) ||
            !write_netcdf(path("netcdf4.nc"), NC_NETCDF4, false) ||
            !write_netcdf(path("deflated.nc"), NC_NETCDF4, true) ||
            !write_netcdf(path("small_deflated.nc"), NC_NETCDF4, true, 64))
            std::fprintf(stderr, "cannot write the NetCDF files in %s\n", folder_.c_str());
    }
    ~Files() {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

void read_file(benchmark::State& state, char const* name) {
    std::string const path = Files::get().path(name);
    std::int64_t const size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        formats::FieldReadResult result = formats::read_field(path);
        if (!result) state.SkipWithError(result.error.c_str());
        // The result is destroyed at the end of each pass, so freeing the field counts in the
        // measured time.
        benchmark::DoNotOptimize(result.field.get());
    }
    state.SetBytesProcessed(state.iterations() * size);
    // Whole MiB, rounded down, so a file smaller than that is labelled 0 MiB.
    state.SetLabel(std::to_string(size >> 20) + " MiB file");
}

// The second number in statm is the resident size in pages; with 4096-byte pages each counts 4
// KiB. Returns 0 when the file cannot be read.
long resident_kib() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A child does the read because a peak never falls again within a process: earlier benchmarks'
// peaks would hide this one.
void peak_memory(benchmark::State& state, char const* name) {
    std::string const path = Files::get().path(name);
    double const file_mib = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    long before = 0, peak = 0;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) state.SkipWithError("no pipe");
        pid_t const child = ::fork();
        if (child == 0) {
            // Taken in the child before it reads, since the child starts with the pages it shares
            // with its parent, and these must be subtracted.
            long const start = resident_kib();
            bool const ok = static_cast<bool>(formats::read_field(path));
            // Exit code 2 means the pipe failed, 1 that the read failed. _exit skips static
            // destructors; a plain exit would run ~Files and delete the folder the parent still
            // uses.
            if (::write(channel[1], &start, sizeof start) != sizeof start) ::_exit(2);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        // wait4 rather than waitpid, for the resource usage of this child.
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (::read(channel[0], &before, sizeof before) != sizeof before || status != 0)
            state.SkipWithError("read failed");
        ::close(channel[0]);
        ::close(channel[1]);
        // Linux gives ru_maxrss in KiB, the unit of resident_kib, so the two can be subtracted.
        peak = usage.ru_maxrss;
    }
    state.counters["peak_above_start_MiB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters["samples_MiB"] = static_cast<double>(std::size_t{n} * n * 16) / (1 << 20);
    state.counters["file_MiB"] = file_mib;
}

// The first read of a process, timed in a forked copy of this one, which
// starts a reader of its own.
void BM_read_netcdf4_first_read(benchmark::State& state) {
    // Small, so that decoding does not drown the start-up cost. Asking for the path here also has
    // the parent write the files, not each child.
    std::string const path = Files::get().path("small_deflated.nc");
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) state.SkipWithError("no pipe");
        pid_t const child = ::fork();
        if (child == 0) {
            // The clock runs inside the child, so the fork and the wait stay out of the figure;
            // the pipe carries the seconds back.
            auto const start = std::chrono::steady_clock::now();
            bool const ok = static_cast<bool>(formats::read_field(path));
            double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (::write(channel[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(2);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        double seconds = 0;
        ::waitpid(child, &status, 0);
        if (::read(channel[0], &seconds, sizeof seconds) != sizeof seconds || status != 0)
            state.SkipWithError("read failed");
        ::close(channel[0]);
        ::close(channel[1]);
        state.SetIterationTime(seconds);
    }
}
// Manual time makes the benchmark report what SetIterationTime was given instead of the parent's
// own clock.
BENCHMARK(BM_read_netcdf4_first_read)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under every reader: the whole file into memory, as read_field
// does before parsing, and the samples' memory filled once.
void BM_baseline_read_bounded_and_fill_samples(benchmark::State& state) {
    std::string const path = Files::get().path("offset64.nc");
    std::int64_t const size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        BoundedRead const read = read_bounded(path);
        // The vector sets every element, so all 64 MiB are written in each pass.
        std::vector<Vector2> samples(std::size_t{n} * n);
        benchmark::DoNotOptimize(read.bytes.data());
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(std::to_string(size >> 20) + " MiB file");
}
BENCHMARK(BM_baseline_read_bounded_and_fill_samples)->Unit(benchmark::kMillisecond);

// BENCHMARK registers a function taking only the state and uses its name in the report, hence one
// wrapper for each file.
void BM_read_vtk_legacy_binary_2048(benchmark::State& state) { read_file(state, "binary.vtk"); }
void BM_read_vtk_legacy_ascii_2048(benchmark::State& state) { read_file(state, "ascii.vtk"); }
void BM_read_vti_appended_raw_2048(benchmark::State& state) { read_file(state, "appended.vti"); }
void BM_read_vti_binary_2048(benchmark::State& state) { read_file(state, "binary.vti"); }
void BM_read_vti_zlib_2048(benchmark::State& state) { read_file(state, "zlib.vti"); }
void BM_read_netcdf_64bit_offset_2048(benchmark::State& state) { read_file(state, "offset64.nc"); }
void BM_read_netcdf4_2048(benchmark::State& state) { read_file(state, "netcdf4.nc"); }
void BM_read_netcdf4_deflated_2048(benchmark::State& state) { read_file(state, "deflated.nc"); }
// A small file, where starting the reader program costs most.
void BM_read_netcdf4_deflated_64(benchmark::State& state) { read_file(state, "small_deflated.nc"); }
BENCHMARK(BM_read_vtk_legacy_binary_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_vtk_legacy_ascii_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_vti_appended_raw_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_vti_binary_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_vti_zlib_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_netcdf_64bit_offset_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_netcdf4_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_netcdf4_deflated_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_netcdf4_deflated_64)->Unit(benchmark::kMillisecond);

void BM_vti_zlib_peak_memory(benchmark::State& state) { peak_memory(state, "zlib.vti"); }
void BM_vti_binary_peak_memory(benchmark::State& state) { peak_memory(state, "binary.vti"); }
void BM_netcdf4_deflated_peak_memory(benchmark::State& state) { peak_memory(state, "deflated.nc"); }
// One pass is enough, as the result is in the memory counters; the time shown includes the fork
// and the wait.
BENCHMARK(BM_vti_zlib_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vti_binary_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_netcdf4_deflated_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
