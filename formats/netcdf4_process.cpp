// The calling side of the NetCDF-4 reader process (netcdf4_process.h): the
// limits, the request, and the checks of the answer. The reader's start,
// reuse and end are netcdf4_reader_process.h's. A little past the usual
// length, as each check belongs to a step of the exchange.

#include "formats/netcdf4_process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/field_assembly.h"
#include "formats/netcdf4_reader_process.h"
#include "formats/netcdf_grid.h"

namespace corvane::formats::detail {

namespace {

namespace child = netcdf4_child;

constexpr char reader_name[] = "corvane-netcdf4-reader";
constexpr char seconds_variable[] = "CORVANE_NETCDF4_SECONDS";
// A minute, and a second more for every 16 MiB of file: healthy files of any
// size read many times faster than that.
constexpr double base_seconds = 60.0;
constexpr double bytes_per_extra_second = 16.0 * (1 << 20);
// Deflate's bound, as the reader's own count check has it; a node holds at
// least two bytes.
constexpr std::uint64_t compression_bound = 1032;

std::string library_failed(std::string const& name, std::string const& why) {
    return "cannot read '" + name + "': the NetCDF-4 library failed on this file (" + why + ")";
}

std::string not_started(std::string const& name, std::string const& why) {
    return "cannot read '" + name + "': the NetCDF-4 reader could not be started (" + why + ")";
}

FieldReadResult refused(std::string error) {
    FieldReadResult result;
    result.error = std::move(error);
    return result;
}

std::string seconds_text(double seconds) { return number_text(seconds) + " s"; }

std::string signal_text(int signal) {
    switch (signal) {
    case SIGSEGV: return "it crashed: segmentation fault";
    case SIGBUS: return "it crashed: bus error";
    case SIGABRT: return "it crashed: aborted";
    case SIGFPE: return "it crashed: arithmetic error";
    case SIGILL: return "it crashed: illegal instruction";
    case SIGKILL: return "it was killed";
    default: return "it was stopped by signal " + std::to_string(signal);
    }
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t const wrote = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

struct Limits {
    double seconds = base_seconds;
    std::uint64_t address_space = 0;  // 0: none
    std::string error;
};

Limits limits_for(std::size_t file_bytes) {
    Limits limits;
    limits.seconds = base_seconds + std::floor(static_cast<double>(file_bytes) / bytes_per_extra_second);
    if (char const* const text = std::getenv(seconds_variable)) {
        char* end = nullptr;
        double const seconds = std::strtod(text, &end);
        if (end == text || *end != '\0' || !(seconds > 0.0) || !(seconds <= 1e6))
            limits.error = std::string(seconds_variable) + "=" + text + " is not a number of seconds";
        else limits.seconds = seconds;
    }
    // The machine's memory, and room to map the file: a damaged file that
    // asks for more fails in the child instead of pushing all else out.
    long const pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0)
        limits.address_space =
            std::max(static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page), std::uint64_t{1} << 30) +
            file_bytes;
    return limits;
}

// The request's packet: its fixed part, then the names, each ended by a NUL.
std::string request_packet(std::size_t file_bytes, Limits const& limits, std::string const& name,
                           ReadOptions const& options) {
    child::Request fixed;
    fixed.file_bytes = file_bytes;
    fixed.address_space = limits.address_space;
    fixed.seconds = limits.seconds;
    fixed.series_index = options.series_index;
    std::string packet(reinterpret_cast<char const*>(&fixed), sizeof fixed);
    for (std::string const* text : {&name, &options.u_name, &options.v_name, &options.series_dimension})
        packet.append(*text).push_back('\0');
    for (auto const& [dimension, index] : options.indices)
        packet.append(dimension + "=" + std::to_string(index)).push_back('\0');
    return packet;
}

// Whether the answer is one the file could have given: a known header, and
// exactly the payload it announces.
bool plausible(std::string const& answer, child::Header const& header, std::size_t file_bytes) {
    if (header.magic != child::magic || header.version != child::version) return false;
    if (header.answer == child::Answer::refusal || header.answer == child::Answer::out_of_memory)
        return header.payload_bytes > 0 && header.payload_bytes <= child::max_refusal_bytes &&
               answer.size() == sizeof header + header.payload_bytes;
    if (header.answer != child::Answer::grid || header.nx < 2 || header.ny < 2 ||
        header.description_bytes > child::max_refusal_bytes ||
        answer.size() != sizeof header + header.description_bytes ||
        !child::description_of(std::string_view(answer).substr(sizeof header)))
        return false;
    std::uint64_t const available = file_bytes > std::numeric_limits<std::uint64_t>::max() / compression_bound
                                        ? std::numeric_limits<std::uint64_t>::max()
                                        : file_bytes * compression_bound;
    auto const nx = static_cast<std::uint64_t>(header.nx), ny = static_cast<std::uint64_t>(header.ny);
    return check_grid_counts(nx, ny, available, 2).empty() && header.payload_bytes == nx * ny * sizeof(Vector2);
}

// The samples taken from the shared memory as the child says they are final,
// while it reads on: the copy costs no time of its own.
class EarlySamples {
public:
    EarlySamples(ReaderProcess& reader, std::uint64_t sequence, std::uint64_t most)
        : reader_(reader), sequence_(sequence), most_(most) {}

    void take() {
        auto const* progress = static_cast<child::Progress const*>(reader_.progress());
        if (!progress || progress->sequence.load(std::memory_order_acquire) != sequence_) return;
        std::uint64_t const count = progress->count.load(std::memory_order_acquire);
        if (count == 0 || (count_ != 0 && count != count_)) return;
        if (count_ == 0) {
            // Taken only when the child has made room for it all, and the file could hold it.
            if (count > most_ || !reader_.samples(count * sizeof(Vector2))) return;
            count_ = count;
            samples_.reserve(count);
            advise_huge_pages(samples_.data(), count * sizeof(Vector2));
        }
        // Mapping all of it may have moved the page.
        progress = static_cast<child::Progress const*>(reader_.progress());
        copy_to(std::min(progress->filled.load(std::memory_order_acquire), count_));
    }

    // All the samples of a grid answer of `count`, or none when they do not fit what was taken.
    std::vector<Vector2> finish(std::uint64_t count) {
        if (count_ != 0 && count != count_) return {};
        if (count_ == 0) {
            if (!reader_.samples(count * sizeof(Vector2))) return {};
            count_ = count;
            samples_.reserve(count);
            advise_huge_pages(samples_.data(), count * sizeof(Vector2));
        }
        copy_to(count_);
        return std::move(samples_);
    }

private:
    void copy_to(std::uint64_t filled) {
        if (filled <= samples_.size()) return;
        Vector2 const* const shared = reader_.samples(filled * sizeof(Vector2));
        if (shared) samples_.insert(samples_.end(), shared + samples_.size(), shared + filled);
    }

    ReaderProcess& reader_;
    std::uint64_t sequence_, most_;
    std::uint64_t count_ = 0;
    std::vector<Vector2> samples_;  // the first ones, in the field's own memory, which is not filled first
};

// The answer to the request just sent, and what became of the reader. `retry` is set
// where a reader that had served before failed in a way a damaged earlier
// file could have caused: a fresh one is then asked again.
FieldReadResult exchange(ReaderProcess& reader, std::uint64_t sequence, std::size_t file_bytes, std::string const& name,
                         Limits const& limits, ReadOptions const& options, bool& retry) {
    auto const deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    bool const reused = reader.served() > 0;
    std::uint64_t const most_nodes = file_bytes > std::numeric_limits<std::uint64_t>::max() / compression_bound
                                         ? std::numeric_limits<std::uint64_t>::max()
                                         : file_bytes * compression_bound / 2;
    EarlySamples early(reader, sequence, most_nodes);
    std::string answer;
    Stop stop = reader.receive(answer, deadline, options.interrupted, [&] { early.take(); });
    std::string const too_long = "it took longer than " + seconds_text(limits.seconds);
    if (stop == Stop::none) {
        child::Header header;
        if (answer.size() >= sizeof header) std::memcpy(&header, answer.data(), sizeof header);
        bool const whole = answer.size() >= sizeof header && plausible(answer, header, file_bytes);
        NetcdfGrid grid;
        if (whole && header.answer == child::Answer::grid)
            grid.samples = early.finish(static_cast<std::uint64_t>(header.nx * header.ny));
        if (!whole || (header.answer == child::Answer::grid && grid.samples.empty())) {
            reader.end();
            retry = reused;
            return refused(library_failed(name, "it gave an answer of the wrong form"));
        }
        bool const kept = reader.answered();
        if (header.answer == child::Answer::out_of_memory || header.answer == child::Answer::refusal) {
            if (!kept) reader.end();
            if (header.answer == child::Answer::out_of_memory)
                return refused(library_failed(name, "it ran out of memory"));
            return refused(answer.substr(sizeof header));
        }
        if (!kept) reader.end();
        grid.nx = static_cast<std::int32_t>(header.nx);
        grid.ny = static_cast<std::int32_t>(header.ny);
        grid.frame = {header.origin_x, header.origin_y, header.spacing_x, header.spacing_y};
        grid.description = *child::description_of(std::string_view(answer).substr(sizeof header));
        grid.series_length = static_cast<std::size_t>(header.series_length);
        if (header.has_series_coordinate == 1 && std::isfinite(header.series_coordinate))
            grid.series_coordinate = header.series_coordinate;
        return finish_netcdf_read(std::move(grid), name);
    }
    int status = 0;
    if (stop == Stop::ended) stop = reader.reap(status, deadline, options.interrupted);
    reader.end();
    if (stop == Stop::interrupted) return refused("interrupted");
    if (stop == Stop::timed_out) return refused(library_failed(name, too_long));
    if (stop != Stop::none) return refused(library_failed(name, "its end could not be followed"));
    retry = reused;
    if (WIFSIGNALED(status)) {
        // Ctrl+C reaches the whole process group, the child too.
        if (options.interrupted && options.interrupted()) {
            retry = false;
            return refused("interrupted");
        }
        int const signal = WTERMSIG(status);
        if (signal == SIGXCPU) retry = false;
        return refused(library_failed(name, signal == SIGXCPU ? too_long : signal_text(signal)));
    }
    return refused(library_failed(name, "it stopped with exit status " + std::to_string(WEXITSTATUS(status))));
}

std::string find_reader() {
    std::vector<std::filesystem::path> candidates;
    // The code's own file: the Python module, or the program it is linked into.
    static char const anchor = 0;
    Dl_info info{};
    if (::dladdr(&anchor, &info) != 0 && info.dli_fname && std::strchr(info.dli_fname, '/'))
        candidates.push_back(std::filesystem::path(info.dli_fname).parent_path() / reader_name);
    std::error_code error;
    std::filesystem::path const program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back(program.parent_path() / reader_name);
#ifdef CORVANE_NETCDF4_READER
    candidates.emplace_back(CORVANE_NETCDF4_READER);  // where the build put it, for the tests
#endif
    for (std::filesystem::path const& candidate : candidates) {
        std::filesystem::path const path = std::filesystem::absolute(candidate, error);
        if (!error && ::access(path.c_str(), X_OK) == 0) return path.string();
    }
    return {};
}

// A file descriptor, closed when this goes away.
struct OwnedDescriptor {
    int fd = -1;
    ~OwnedDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string const& netcdf4_reader_path() {
    static std::string const path = find_reader();
    return path;
}

FieldReadResult read_netcdf4_in_child(std::string_view bytes, int descriptor, std::string const& name,
                                      ReadOptions const& options) {
    std::string const& program = netcdf4_reader_path();
    if (program.empty()) return refused(not_started(name, std::string(reader_name) + " is not installed"));
    Limits const limits = limits_for(bytes.size());
    if (!limits.error.empty()) return read_failure(name, limits.error);
    std::string request = request_packet(bytes.size(), limits, name, options);
    if (request.size() > child::max_request_bytes) return refused(not_started(name, "the names are too long"));

    // The file itself when it is one; bytes read from a pipe go into a memory file.
    OwnedDescriptor copy;
    if (descriptor < 0) {
        copy.fd = ::memfd_create("corvane-netcdf4-input", MFD_CLOEXEC);
        if (copy.fd < 0 || !write_all(copy.fd, bytes))
            return refused(not_started(name, std::string("a memory file for the input: ") + std::strerror(errno)));
        descriptor = copy.fd;
    }

    ReaderTurn const turn(options.interrupted);
    if (!turn.reader) return refused("interrupted");
    ReaderProcess& reader = *turn.reader;
    for (int attempt = 0;; ++attempt) {
        if (std::string const error = reader.start(program); !error.empty()) return refused(not_started(name, error));
        // A reader that has gone since its last answer is started again.
        std::uint64_t const sequence = reader.next_sequence();
        std::memcpy(request.data() + offsetof(child::Request, sequence), &sequence, sizeof sequence);
        if (!reader.send(request, descriptor)) {
            bool const fresh = reader.served() == 0;
            reader.end();
            if (fresh || attempt > 0) return refused(not_started(name, "it does not take requests"));
            continue;
        }
        bool retry = false;
        FieldReadResult result = exchange(reader, sequence, bytes.size(), name, limits, options, retry);
        if (!retry || attempt > 0) return result;
    }
}

std::string netcdf4_child::description_text(FieldDescription const& description) {
    std::string text;
    for (QuantityLabel const* label : {&description.x, &description.y, &description.u, &description.time})
        for (std::string const* part : {&label->name, &label->long_name, &label->units}) {
            text += *part;
            text += '\0';
        }
    if (text.size() <= max_refusal_bytes && std::count(text.begin(), text.end(), '\0') == 12) return text;
    return std::string(12, '\0');
}

std::optional<FieldDescription> netcdf4_child::description_of(std::string_view text) {
    std::string parts[12];
    std::size_t at = 0;
    for (std::string& part : parts) {
        std::size_t const end = text.find('\0', at);
        if (end == std::string_view::npos) return std::nullopt;
        part = text.substr(at, end - at);
        at = end + 1;
    }
    if (at != text.size()) return std::nullopt;
    return FieldDescription{{parts[0], parts[1], parts[2]},
                            {parts[3], parts[4], parts[5]},
                            {parts[6], parts[7], parts[8]},
                            {parts[9], parts[10], parts[11]}};
}

}  // namespace corvane::formats::detail
