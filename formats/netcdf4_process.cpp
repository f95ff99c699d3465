// The calling side of the NetCDF-4 reader process (netcdf4_process.h): the
// limits, the start, the guarded wait and the checks of the answer. One file
// past the usual length, as each check belongs to a step of the exchange.

#include "formats/netcdf4_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/field_assembly.h"
#include "formats/netcdf_grid.h"

extern char** environ;

namespace corvane::formats::detail {

namespace {

namespace child = netcdf4_child;
using Clock = std::chrono::steady_clock;

constexpr char reader_name[] = "corvane-netcdf4-reader";
constexpr char seconds_variable[] = "CORVANE_NETCDF4_SECONDS";
// A minute, and a second more for every 16 MiB of file: healthy files of any
// size read many times faster than that.
constexpr double base_seconds = 60.0;
constexpr double bytes_per_extra_second = 16.0 * (1 << 20);
// How long the wait sleeps before it looks at the clock and asks whether the
// caller has given up.
constexpr int poll_milliseconds = 50;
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

// A file descriptor, closed when this goes away.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The descriptor moved above the child's own numbers, so that placing one of
// them in the child cannot overwrite the other.
int raised(int fd) {
    if (fd < 0) return fd;
    int const high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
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

enum class Stop { none, ended, timed_out, interrupted, failed };

// The child from its start to its end: the answer read as it comes, under
// the deadline and the caller's interruption; the child killed and reaped
// if it is still there when this goes away.
class ChildRun {
public:
    ChildRun(pid_t pid, int answer, double seconds, std::function<bool()> const& interrupted)
        : pid_(pid),
          answer_(answer),
          interrupted_(interrupted),
          deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
          next_question_(Clock::now()) {}
    ChildRun(ChildRun const&) = delete;
    ChildRun& operator=(ChildRun const&) = delete;
    ~ChildRun() { kill(); }

    // Reads exactly `size` bytes of the answer.
    Stop receive(void* into, std::size_t size) {
        char* at = static_cast<char*>(into);
        while (size > 0) {
            if (Stop const stop = check(); stop != Stop::none) return stop;
            pollfd ready{answer_, POLLIN, 0};
            int const events = ::poll(&ready, 1, poll_milliseconds);
            if (events < 0 && errno != EINTR) return Stop::failed;
            if (events <= 0) continue;
            ssize_t const got = ::read(answer_, at, std::min<std::size_t>(size, std::size_t{1} << 30));
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got < 0) return Stop::failed;
            if (got == 0) return Stop::ended;
            at += got;
            size -= static_cast<std::size_t>(got);
        }
        return Stop::none;
    }

    // Waits for the child's end, under the same deadline; its wait status in `status`.
    Stop finish(int& status) {
        for (;;) {
            pid_t const ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return Stop::none;
            }
            if (ended < 0 && errno != EINTR) {
                pid_ = -1;  // reaped by someone else (SIGCHLD ignored): its status is lost
                return Stop::failed;
            }
            if (Stop const stop = check(); stop != Stop::none) return stop;
            ::poll(nullptr, 0, 1);
        }
    }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    Stop check() {
        Clock::time_point const now = Clock::now();
        if (now >= deadline_) return Stop::timed_out;
        if (interrupted_ && now >= next_question_) {
            next_question_ = now + std::chrono::milliseconds(poll_milliseconds);
            if (interrupted_()) return Stop::interrupted;
        }
        return Stop::none;
    }

    pid_t pid_;
    int answer_;
    std::function<bool()> const& interrupted_;
    Clock::time_point deadline_, next_question_;
};

// Whether the header announces an answer the file could have given.
bool plausible(child::Header const& header, std::size_t file_bytes) {
    if (header.magic != child::magic || header.version != child::version) return false;
    if (header.answer == child::Answer::refusal || header.answer == child::Answer::out_of_memory)
        return header.payload_bytes > 0 && header.payload_bytes <= child::max_refusal_bytes;
    if (header.answer != child::Answer::grid || header.nx < 2 || header.ny < 2) return false;
    std::uint64_t const available = file_bytes > std::numeric_limits<std::uint64_t>::max() / compression_bound
                                        ? std::numeric_limits<std::uint64_t>::max()
                                        : file_bytes * compression_bound;
    auto const nx = static_cast<std::uint64_t>(header.nx), ny = static_cast<std::uint64_t>(header.ny);
    return check_grid_counts(nx, ny, available, 2).empty() && header.payload_bytes == nx * ny * sizeof(Vector2);
}

pid_t spawn(std::string const& program, std::vector<std::string>& arguments, int input, int answer,
            std::string& error) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, child::input_fd);
    posix_spawn_file_actions_adddup2(&actions, answer, child::answer_fd);
    // Whatever the library or the C runtime says as it fails stays out of the
    // caller's messages.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The caller's thread may block or ignore signals; the child needs the
    // ordinary ones, so that a crash or its processor limit ends it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn, not fork: the caller may have threads (the Python module's
    // callers), and nothing but an exec is safe in the child of one.
    pid_t pid = -1;
    int const status = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        error = program + ": " + std::strerror(status);
        return -1;
    }
    return pid;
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

}  // namespace

std::string const& netcdf4_reader_path() {
    static std::string const path = find_reader();
    return path;
}

FieldReadResult read_netcdf4_in_child(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    std::string const& program = netcdf4_reader_path();
    if (program.empty()) return refused(not_started(name, std::string(reader_name) + " is not installed"));
    Limits const limits = limits_for(bytes.size());
    if (!limits.error.empty()) return read_failure(name, limits.error);

    Descriptor input(raised(::memfd_create("corvane-netcdf4-input", MFD_CLOEXEC)));
    if (!input || !write_all(input.get(), bytes))
        return refused(not_started(name, std::string("a memory file for the input: ") + std::strerror(errno)));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return refused(not_started(name, std::string("a pipe: ") + std::strerror(errno)));
    Descriptor answer(raised(ends[0])), answer_end(raised(ends[1]));
    if (!answer || !answer_end) return refused(not_started(name, std::string("a pipe: ") + std::strerror(errno)));
    // Fewer wake-ups for a large grid; the default size serves too.
    ::fcntl(answer.get(), F_SETPIPE_SZ, 1 << 20);

    auto const cpu_seconds = static_cast<long long>(std::ceil(limits.seconds)) + 1;
    std::vector<std::string> arguments = {
        program,       std::to_string(limits.address_space), std::to_string(cpu_seconds), name, options.u_name,
        options.v_name};
    for (auto const& [dimension, index] : options.indices) arguments.push_back(dimension + "=" + std::to_string(index));
    std::string spawn_error;
    pid_t const pid = spawn(program, arguments, input.get(), answer_end.get(), spawn_error);
    answer_end.close();  // the child's copy is the only writer: its end is the pipe's end
    input.close();
    if (pid < 0) return refused(not_started(name, spawn_error));

    ChildRun run(pid, answer.get(), limits.seconds, options.interrupted);
    child::Header header;
    NetcdfGrid grid;
    std::string text;
    bool whole = false;  // a plausible header and all its payload, then the end
    Stop stop = run.receive(&header, sizeof header);
    if (stop == Stop::none && !plausible(header, bytes.size()))
        return refused(library_failed(name, "it gave an answer of the wrong form"));
    if (stop == Stop::none) {
        if (header.answer == child::Answer::grid) {
            grid.samples = sample_buffer(static_cast<std::size_t>(header.nx * header.ny));
            stop = run.receive(grid.samples.data(), header.payload_bytes);
        } else {
            text.resize(header.payload_bytes);
            stop = run.receive(text.data(), text.size());
        }
        char beyond = 0;
        if (stop == Stop::none) stop = run.receive(&beyond, 1);
        whole = stop == Stop::ended;
        if (stop == Stop::none) stop = Stop::ended;  // more than it announced: not an answer
    }
    int status = 0;
    if (stop == Stop::ended) stop = run.finish(status);
    run.kill();

    if (stop == Stop::interrupted) return refused("interrupted");
    std::string const too_long = "it took longer than " + seconds_text(limits.seconds);
    if (stop == Stop::timed_out) return refused(library_failed(name, too_long));
    // Without its status (a caller that lets the system reap its children),
    // a whole answer is taken as it is.
    bool const status_known = stop == Stop::none;
    if (!status_known && !whole) return refused(library_failed(name, "its end could not be followed"));
    if (status_known && WIFSIGNALED(status)) {
        // Ctrl+C reaches the whole process group, the child too.
        if (options.interrupted && options.interrupted()) return refused("interrupted");
        int const signal = WTERMSIG(status);
        return refused(library_failed(name, signal == SIGXCPU ? too_long : signal_text(signal)));
    }
    if (status_known && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return refused(library_failed(name, "it stopped with exit status " + std::to_string(WEXITSTATUS(status))));
    if (!whole) return refused(library_failed(name, "it gave no complete answer"));
    if (header.answer == child::Answer::out_of_memory) return refused(library_failed(name, "it ran out of memory"));
    if (header.answer == child::Answer::refusal) return refused(std::move(text));
    grid.nx = static_cast<std::int32_t>(header.nx);
    grid.ny = static_cast<std::int32_t>(header.ny);
    grid.frame = {header.origin_x, header.origin_y, header.spacing_x, header.spacing_y};
    return finish_netcdf_read(std::move(grid), name);
}

}  // namespace corvane::formats::detail
