// corvane-netcdf4-reader: reads one NetCDF-4 file for corvane's programs, in
// a process of its own (formats/netcdf4_process.h has the why and the
// exchange). The file's bytes come in a memory file; the grid, or the
// reader's refusal, goes back through a pipe. Not meant to be run by hand.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
using corvane::formats::detail::NetcdfGrid;

bool write_all(void const* data, std::size_t size) {
    char const* at = static_cast<char const*>(data);
    while (size > 0) {
        ssize_t const wrote = ::write(child::answer_fd, at, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        at += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

void set_limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit const limit{soft, hard};
    ::setrlimit(resource, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < child::fixed_arguments) return 2;
    // Gone with the caller, whatever ends it; no core file of a crash.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::prctl(PR_SET_DUMPABLE, 0);
    set_limit(RLIMIT_CORE, 0, 0);
    rlim_t const processor_seconds = std::strtoull(argv[2], nullptr, 10);
    set_limit(RLIMIT_CPU, processor_seconds, processor_seconds + 1);
#ifndef CORVANE_ADDRESS_SANITIZER
    if (rlim_t const address_space = std::strtoull(argv[1], nullptr, 10); address_space > 0)
        set_limit(RLIMIT_AS, address_space, address_space);
#endif

    struct stat input {};
    if (::fstat(child::input_fd, &input) != 0) return 3;
    auto const size = static_cast<std::size_t>(input.st_size);
    void* const mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, child::input_fd, 0) : nullptr;
    if (mapped == MAP_FAILED) return 3;
    std::string_view const bytes(static_cast<char const*>(mapped), size);

    corvane::formats::ReadOptions options;
    options.u_name = argv[4];
    options.v_name = argv[5];
    for (int k = child::fixed_arguments; k < argc; ++k) {
        std::string_view const choice = argv[k];
        std::size_t const equals = choice.rfind('=');
        if (equals == std::string_view::npos) return 2;
        options.indices.emplace_back(std::string(choice.substr(0, equals)),
                                     std::strtol(argv[k] + equals + 1, nullptr, 10));
    }

    child::Header header;
    NetcdfGrid grid;
    try {
        grid = corvane::formats::detail::read_netcdf_grid(bytes, argv[3], options);
    } catch (std::bad_alloc const&) {
        header.answer = child::Answer::out_of_memory;
        grid.error = "out of memory";
    }
    void const* payload = grid.error.data();
    if (header.answer == child::Answer::out_of_memory || !grid.error.empty()) {
        if (header.answer != child::Answer::out_of_memory) header.answer = child::Answer::refusal;
        header.payload_bytes = grid.error.size();
    } else {
        header.answer = child::Answer::grid;
        header.nx = grid.nx;
        header.ny = grid.ny;
        header.origin_x = grid.frame.origin_x;
        header.origin_y = grid.frame.origin_y;
        header.spacing_x = grid.frame.spacing_x;
        header.spacing_y = grid.frame.spacing_y;
        header.payload_bytes = grid.samples.size() * sizeof grid.samples[0];
        payload = grid.samples.data();
    }
    bool const sent = write_all(&header, sizeof header) && write_all(payload, header.payload_bytes);
    // Straight out: the libraries' clean-up at exit is more of their code
    // on the damaged file's state, and there is nothing left to free.
    ::_exit(sent ? 0 : 4);
}
