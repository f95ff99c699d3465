// corvane-netcdf4-reader: reads NetCDF-4 files for corvane's programs, in a
// process of its own (formats/netcdf4_process.h has the why and the
// exchange). It serves one caller, one request at a time, until the caller
// closes its end or goes away. Not meant to be run by hand.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "formats/netcdf4_process.h"
#include "formats/netcdf_grid.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef CORVANE_ADDRESS_SANITIZER
// In the sanitizer builds (the tests' and the fuzzers'), the sanitizer keeps
// out of the way of what this program reports: a crash stays the signal it
// is, an error it finds aborts, the library's leaks on a damaged file are
// not this program's, and an allocation beyond a few gigabytes fails as it
// would under the address-space limit, which the sanitizer's reserved
// shadow memory does not allow.
extern "C" char const* __asan_default_options() {
    return "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
           "abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=4096:soft_rss_limit_mb=4096";
}
#endif

namespace {

namespace child = corvane::formats::detail::netcdf4_child;
using corvane::Vector2;
using corvane::formats::detail::NetcdfGrid;

pid_t caller = 0;

// How long a reader waits awake for the next request before it sleeps.
constexpr auto awake_wait = std::chrono::microseconds(300);

// The parent's death is seen when idle as the end of the socket; while the
// library works (or loops), by this look once a second. The death signal
// the system offers follows the parent's thread, not its process, and the
// thread that started this reader may end long before the caller does.
void on_alarm(int) {
    if (::getppid() != caller) ::_exit(0);
}

void set_limit(int resource, rlim_t soft) {
    rlimit limit{};
    ::getrlimit(resource, &limit);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : std::min(soft, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

// The memory the samples go into, shared with the caller: a memory file that
// only grows (the caller sealed it against shrinking), mapped here as a
// whole, its first page the progress the caller follows.
class SharedSamples {
public:
    // The progress reset for the request `sequence`; false without memory.
    bool begin(std::uint64_t sequence) {
        if (!map(0)) return false;
        child::Progress* const progress = static_cast<child::Progress*>(mapped_);
        progress->count.store(0, std::memory_order_relaxed);
        progress->filled.store(0, std::memory_order_relaxed);
        progress->sequence.store(sequence, std::memory_order_release);
        return true;
    }
    Vector2* room(std::size_t count) {
        if (!map(count * sizeof(Vector2))) return nullptr;
        static_cast<child::Progress*>(mapped_)->count.store(count, std::memory_order_release);
        return reinterpret_cast<Vector2*>(static_cast<char*>(mapped_) + child::samples_offset);
    }
    void filled(std::size_t count) {
        static_cast<child::Progress*>(mapped_)->filled.store(count, std::memory_order_release);
    }
    std::size_t mapped_size() const { return mapped_size_; }

private:
    bool map(std::size_t sample_bytes) {
        std::size_t const bytes = child::samples_offset + sample_bytes;
        if (bytes <= mapped_size_) return true;
        struct stat status {};
        if (::fstat(child::samples_fd, &status) != 0) return false;
        if (static_cast<std::size_t>(status.st_size) < bytes && ::ftruncate(child::samples_fd, bytes) != 0)
            return false;
        if (mapped_) ::munmap(mapped_, mapped_size_);
        mapped_size_ = std::max(bytes, static_cast<std::size_t>(status.st_size));
        mapped_ = ::mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE, MAP_SHARED, child::samples_fd, 0);
        if (mapped_ != MAP_FAILED) return true;
        mapped_ = nullptr;
        mapped_size_ = 0;
        return false;
    }

    void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
};

// One request: the fixed part, then the name, u, v and the series' dimension, and "dimension=index"
// for each index chosen, each ended by a NUL; the file's descriptor beside.
struct Request {
    child::Request fixed;
    std::string_view strings[4];
    corvane::formats::ReadOptions options;
    int input = -1;
};

// False when the caller has gone (or sent what it never sends).
bool receive(Request& request) {
    static char buffer[child::max_request_bytes];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // A caller reading file after file sends its next request within a
    // fraction of a millisecond. Waiting for it awake, briefly, keeps this
    // process's core and caches, which a sleep would give to others on a busy
    // machine: a small file then reads as fast as in the caller itself.
    auto const awake_until = std::chrono::steady_clock::now() + awake_wait;
    ssize_t got = -1;
    while ((got = ::recvmsg(child::socket_fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT)) < 0 &&
           (errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < awake_until) {
    }
    while (got < 0 && (errno == EAGAIN || errno == EINTR))
        got = ::recvmsg(child::socket_fd, &message, MSG_CMSG_CLOEXEC);
    cmsghdr const* const rights = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (!rights || rights->cmsg_type != SCM_RIGHTS || rights->cmsg_len != CMSG_LEN(sizeof(int))) return false;
    std::memcpy(&request.input, CMSG_DATA(rights), sizeof(int));
    if (static_cast<std::size_t>(got) < sizeof request.fixed || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
        return false;
    std::memcpy(&request.fixed, buffer, sizeof request.fixed);
    if (request.fixed.magic != child::magic || request.fixed.version != child::version) return false;
    std::string_view rest(buffer + sizeof request.fixed, static_cast<std::size_t>(got) - sizeof request.fixed);
    for (int k = 0; !rest.empty(); ++k) {
        std::size_t const end = rest.find('\0');
        if (end == std::string_view::npos) return false;
        std::string_view const text = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (k < 4) {
            request.strings[k] = text;
            continue;
        }
        std::size_t const equals = text.rfind('=');
        if (equals == std::string_view::npos) return false;
        request.options.indices.emplace_back(std::string(text.substr(0, equals)),
                                             std::strtol(text.data() + equals + 1, nullptr, 10));
    }
    request.options.u_name = request.strings[1];
    request.options.v_name = request.strings[2];
    request.options.series_dimension = request.strings[3];
    request.options.series_index = static_cast<long>(request.fixed.series_index);
    return true;
}

bool send(child::Header const& header, std::string const& text) {
    iovec parts[2] = {{const_cast<child::Header*>(&header), sizeof header},
                      {const_cast<char*>(text.data()), text.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = text.empty() ? 1 : 2;
    ssize_t sent = -1;
    while ((sent = ::sendmsg(child::socket_fd, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(sizeof header + text.size());
}

struct Answer {
    child::Header header;
    std::string text;  // the refusal's, which travels in the answer itself
};

Answer serve(Request const& request, SharedSamples& shared) {
    Answer answer;
    child::Header& header = answer.header;
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    // The processor limit counts from what this reader has used so far.
    set_limit(RLIMIT_CPU, static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) +
                              static_cast<rlim_t>(std::ceil(request.fixed.seconds)) + 1);
#ifndef CORVANE_ADDRESS_SANITIZER
    if (request.fixed.address_space > 0) set_limit(RLIMIT_AS, request.fixed.address_space + shared.mapped_size());
#endif
    std::size_t const size = request.fixed.file_bytes;
    void* const mapped =
        size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, request.input, 0) : nullptr;
    ::close(request.input);
    if (mapped == MAP_FAILED) ::_exit(3);
    std::string_view const bytes(static_cast<char const*>(mapped), size);
    NetcdfGrid grid;
    try {
        if (!shared.begin(request.fixed.sequence)) throw std::bad_alloc();
        corvane::formats::detail::SampleRoom const room{[&](std::size_t count) { return shared.room(count); },
                                                        [&](std::size_t count) { shared.filled(count); }};
        grid =
            corvane::formats::detail::read_netcdf_grid(bytes, std::string(request.strings[0]), request.options, room);
    } catch (std::bad_alloc const&) {
        header.answer = child::Answer::out_of_memory;
        grid.error = "out of memory";
    }
    if (mapped) ::munmap(mapped, size);
    if (header.answer == child::Answer::out_of_memory || !grid.error.empty()) {
        if (header.answer != child::Answer::out_of_memory) header.answer = child::Answer::refusal;
        if (grid.error.size() > child::max_refusal_bytes) grid.error.resize(child::max_refusal_bytes);
        header.payload_bytes = grid.error.size();
        answer.text = std::move(grid.error);
        return answer;
    }
    header.answer = child::Answer::grid;
    header.nx = grid.nx;
    header.ny = grid.ny;
    header.origin_x = grid.frame.origin_x;
    header.origin_y = grid.frame.origin_y;
    header.spacing_x = grid.frame.spacing_x;
    header.spacing_y = grid.frame.spacing_y;
    header.series_length = grid.series_length;
    header.series_coordinate = grid.series_coordinate.value_or(0.0);
    header.has_series_coordinate = grid.series_coordinate ? 1 : 0;
    header.payload_bytes = static_cast<std::uint64_t>(grid.nx) * static_cast<std::uint64_t>(grid.ny) * sizeof(Vector2);
    answer.text = child::description_text(grid.description);
    header.description_bytes = static_cast<std::uint32_t>(answer.text.size());
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    caller = static_cast<pid_t>(std::strtol(argv[1], nullptr, 10));
    // No core file of a crash.
    ::prctl(PR_SET_DUMPABLE, 0);
    set_limit(RLIMIT_CORE, 0);
    struct sigaction alarm {};
    alarm.sa_handler = on_alarm;
    alarm.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &alarm, nullptr);
    itimerval const second{{1, 0}, {1, 0}};
    ::setitimer(ITIMER_REAL, &second, nullptr);
    on_alarm(0);  // the caller may have gone before the alarm was set

    // The libraries' buffers of one read (decompressed chunks of megabytes)
    // kept in the heap for the next, instead of each mapped afresh and
    // faulted in page by page; the caller ends a reader grown too large.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);

    SharedSamples shared;
    for (;;) {
        Request request;
        if (!receive(request)) ::_exit(request.input >= 0 ? 2 : 0);
        Answer const answer = serve(request, shared);
        if (!send(answer.header, answer.text)) ::_exit(4);
    }
}
