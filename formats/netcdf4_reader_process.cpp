#include "formats/netcdf4_reader_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/netcdf4_process.h"

extern char** environ;

namespace corvane::formats::detail {

namespace {

namespace child = netcdf4_child;

// How long a wait sleeps before it looks at the clock and asks whether the
// caller has given up.
constexpr int poll_milliseconds = 50;
// The shared samples' memory is kept between reads up to this size (a grid
// of 2048 x 2048); a reader that needed more is ended after its answer, so
// that the memory goes back. So is one whose own memory has grown past the
// second bound (the libraries keep some of what damaged files made them
// allocate).
constexpr std::size_t kept_samples_bytes = std::size_t{64} << 20;
constexpr std::size_t kept_private_bytes = std::size_t{256} << 20;

// The descriptor moved above the child's own numbers, so that placing one of
// them in the child cannot overwrite the other.
int raised(int fd) {
    if (fd < 0) return fd;
    int const high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

pid_t spawn(std::string const& program, int socket, int shared, std::string& error) {
    std::string caller = std::to_string(::getpid());
    std::string path = program;
    char* argv[] = {path.data(), caller.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, child::socket_fd);
    posix_spawn_file_actions_adddup2(&actions, shared, child::samples_fd);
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
    for (int s : {SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn, not fork: the caller may have threads (the Python module's
    // callers), and nothing but an exec is safe in the child of one.
    pid_t pid = -1;
    int const status = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        error = program + ": " + std::strerror(status);
        return -1;
    }
    return pid;
}

// Ticks when the caller's time is up or it asks to stop.
class Watch {
public:
    Watch(Clock::time_point deadline, std::function<bool()> const& interrupted)
        : deadline_(deadline), interrupted_(interrupted), next_question_(Clock::now()) {}
    Stop check() {
        Clock::time_point const now = Clock::now();
        if (now >= deadline_) return Stop::timed_out;
        if (interrupted_ && now >= next_question_) {
            next_question_ = now + std::chrono::milliseconds(poll_milliseconds);
            if (interrupted_()) return Stop::interrupted;
        }
        return Stop::none;
    }

private:
    Clock::time_point deadline_;
    std::function<bool()> const& interrupted_;
    Clock::time_point next_question_;
};

// The process's reader. A forked copy of the process gets a new one: the
// old one's lock may be held by a thread that is not in the copy.
std::timed_mutex* turns = new std::timed_mutex;
ReaderProcess* the_reader = new ReaderProcess;

void after_fork_in_child() {
    the_reader->forget();
    turns = new std::timed_mutex;  // the old ones are left as they are
    the_reader = new ReaderProcess;
}

}  // namespace

std::string ReaderProcess::start(std::string const& program) {
    if (running()) return {};
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] { pthread_atfork(nullptr, nullptr, after_fork_in_child); });
    end();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return std::string("a socket: ") + std::strerror(errno);
    socket_ = raised(ends[0]);
    int child_end = raised(ends[1]);
    shared_ = raised(::memfd_create("corvane-netcdf4-samples", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // Sealed against shrinking, the memory this side maps cannot be taken
    // from under it (which would be a crash here, on reading it).
    std::string error;
    if (socket_ < 0 || child_end < 0 || shared_ < 0 || ::ftruncate(shared_, child::samples_offset) != 0 ||
        ::fcntl(shared_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0)
        error = std::string("shared memory: ") + std::strerror(errno);
    else pid_ = spawn(program, child_end, shared_, error);
    close_fd(child_end);  // the child's copy is the only one: its end is the socket's end
    if (pid_ < 0) end();
    return error;
}

bool ReaderProcess::send(std::string_view request, int input) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{const_cast<char*>(request.data()), request.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* const rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &input, sizeof(int));
    ssize_t sent = -1;
    while ((sent = ::sendmsg(socket_, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(request.size());
}

Stop ReaderProcess::receive(std::string& answer, Clock::time_point deadline, std::function<bool()> const& interrupted,
                            std::function<void()> const& meanwhile) {
    Watch watch(deadline, interrupted);
    answer.resize(sizeof(child::Header) + child::max_refusal_bytes + 1);
    for (;;) {
        if (Stop const stop = watch.check(); stop != Stop::none) return stop;
        if (meanwhile) meanwhile();
        pollfd ready{socket_, POLLIN, 0};
        int const events = ::poll(&ready, 1, meanwhile ? 1 : poll_milliseconds);
        if (events < 0 && errno != EINTR) return Stop::failed;
        if (events <= 0) continue;
        // Without room for descriptors: any the child sends are dropped.
        ssize_t const got = ::recv(socket_, answer.data(), answer.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0 && errno != ECONNRESET) return Stop::failed;
        if (got <= 0) return Stop::ended;
        answer.resize(static_cast<std::size_t>(got));
        return Stop::none;
    }
}

Stop ReaderProcess::reap(int& status, Clock::time_point deadline, std::function<bool()> const& interrupted) {
    Watch watch(deadline, interrupted);
    for (;;) {
        pid_t const ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            end();
            return Stop::none;
        }
        if (ended < 0 && errno != EINTR) {
            pid_ = -1;  // reaped by someone else (SIGCHLD ignored): its status is lost
            end();
            return Stop::failed;
        }
        if (Stop const stop = watch.check(); stop != Stop::none) return stop;
        ::poll(nullptr, 0, 1);
    }
}

Vector2 const* ReaderProcess::samples(std::size_t sample_bytes) {
    std::size_t const bytes = child::samples_offset + sample_bytes;
    if (sample_bytes > std::numeric_limits<std::size_t>::max() - child::samples_offset) return nullptr;
    if (bytes > mapped_size_) {
        struct stat status {};
        if (::fstat(shared_, &status) != 0 || static_cast<std::size_t>(status.st_size) < bytes) return nullptr;
        if (mapped_) ::munmap(mapped_, mapped_size_);
        mapped_size_ = static_cast<std::size_t>(status.st_size);
        mapped_ = ::mmap(nullptr, mapped_size_, PROT_READ, MAP_SHARED, shared_, 0);
        if (mapped_ == MAP_FAILED) {
            mapped_ = nullptr;
            mapped_size_ = 0;
            return nullptr;
        }
    }
    return reinterpret_cast<Vector2 const*>(static_cast<char const*>(mapped_) + child::samples_offset);
}

void const* ReaderProcess::progress() { return samples(0) ? mapped_ : nullptr; }

bool ReaderProcess::answered() {
    ++served_;
    struct stat shared {};
    if (::fstat(shared_, &shared) != 0 ||
        static_cast<std::size_t>(shared.st_size) > child::samples_offset + kept_samples_bytes)
        return false;
    // The child's resident memory less what it shares (the libraries' code,
    // the samples' memory), in pages, looked at now and then: it grows
    // slowly if at all, and a look costs more than a small file's read.
    if (served_ % 16 != 0) return true;
    long pages = 0, resident = 0, in_common = 0;
    std::string const statm = "/proc/" + std::to_string(pid_) + "/statm";
    if (std::FILE* f = std::fopen(statm.c_str(), "re")) {
        if (std::fscanf(f, "%ld %ld %ld", &pages, &resident, &in_common) != 3) resident = in_common = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident - in_common) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) <=
           kept_private_bytes;
}

void ReaderProcess::end() {
    close_fd(socket_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    forget();
}

void ReaderProcess::forget() {
    close_fd(socket_);
    close_fd(shared_);
    if (mapped_) ::munmap(mapped_, mapped_size_);
    mapped_ = nullptr;
    mapped_size_ = 0;
    pid_ = -1;
    served_ = 0;
}

ReaderTurn::ReaderTurn(std::function<bool()> const& interrupted) : lock_(turns) {
    while (!lock_->try_lock_for(std::chrono::milliseconds(poll_milliseconds)))
        if (interrupted && interrupted()) return;
    reader = the_reader;
}

ReaderTurn::~ReaderTurn() {
    if (reader) lock_->unlock();
}

}  // namespace corvane::formats::detail
