/*
 * Runs one ffmpeg child process per movie and feeds it through a pipe. The calls go start, then
 * add_frame for each picture, then finish; an open input_ marks a movie as under way, and
 * add_frame and finish refuse without it. When ffmpeg or the final rename fails, ffmpeg_failure
 * takes the child's last message and then calls abandon. That method puts the process, pipe,
 * temporary and message file back to their empty values, so start and the destructor can call it
 * in any state.
 */
#include "series/movie_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "export/save_file.h"

extern char** environ;

namespace corvane::series {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// this program without a word: while writing, the signal is blocked and any
// it raised is taken back, so that the write fails with EPIPE instead.
bool write_all_to_pipe(int fd, std::string_view bytes) {
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    bool ok = true;
    bool broke = false;
    while (!bytes.empty()) {
        ssize_t const wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            broke = errno == EPIPE;
            ok = false;
            break;
        }
        // A pipe may take only part of the bytes: of 100000, if 65536 go in, the loop comes round
        // for the other 34464.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (broke) {
        timespec const now{0, 0};
        // The zero timeout makes this a poll: it takes a pending SIGPIPE and ends once none is
        // left. It must come before the old mask is restored, or the signal would be delivered
        // then.
        while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// The last line ffmpeg wrote, for the message of a failure.
std::string last_line(int fd) {
    if (fd < 0) return {};
    // ffmpeg's standard error shares this file offset, so it is left at the end, where further
    // messages belong; pread below does not move it.
    off_t const size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) return {};
    // Only the last 4096 bytes are read: a log of 10000 bytes is read from 5904 on.
    off_t const start = std::max<off_t>(0, size - 4096);
    std::string text(static_cast<std::size_t>(size - start), '\0');
    ssize_t const got = ::pread(fd, text.data(), text.size(), start);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t const newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace

bool movie_kind_of(std::string_view path, MovieKind& kind) {
    // Only the last extension counts, so "a.gif.MP4" is an mp4; a file named just ".mp4" has none
    // and is refused. `kind` is left untouched on refusal.
    std::string const extension = lower(std::filesystem::path(path).extension().string());
    if (extension == ".mp4") kind = MovieKind::mp4;
    else if (extension == ".gif") kind = MovieKind::gif;
    else return false;
    return true;
}

MovieWriter::~MovieWriter() { abandon(); }

void MovieWriter::abandon() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (ffmpeg_ > 0) {
        ::kill(ffmpeg_, SIGTERM);
        int status = 0;
        // The child is reaped before the temporary is unlinked, so that it is no longer writing
        // there, and no zombie stays behind.
        while (::waitpid(ffmpeg_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ffmpeg_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    registration_.release();
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
}

std::string MovieWriter::start(std::string const& path, MovieKind kind, double fps) {
    abandon();
    path_ = path;
    // The temporary is made here, so that its name is this program's own;
    // ffmpeg then writes over it (-y).
    // A symbolic link keeps pointing where it did: the movie replaces the
    // file it leads to.
    std::error_code ec;
    std::filesystem::path const target = file_written_for(path, ec);
    if (ec) return "cannot write '" + path + "': " + ec.message();
    destination_ = target.string();
    std::string const extension = kind == MovieKind::mp4 ? ".mp4" : ".gif";
    // Temporaries stay within the 255 bytes a file name may have.
    std::string const base = target.filename().string().substr(0, 200);
    // For a target out/flow.mp4 this gives out/.flow.mp4.XXXXXX.mp4. Staying in the target's
    // directory lets finish rename the file rather than copy it.
    std::string const name = (target.parent_path() / ("." + base + ".XXXXXX" + extension)).string();
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // mkstemps replaces the six X's in place, hence the writable buffer, and needs the suffix
    // length (4) to find them.
    int const reserved = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (reserved < 0) return "cannot write '" + path + "': " + std::strerror(errno);
    ::close(reserved);
    temporary_ = pattern.data();
    registration_ = TemporaryRegistration(temporary_);
    registration_.publish();

    // Failure here is tolerated: ffmpeg then keeps this program's standard error, and last_line
    // returns nothing.
    messages_ = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    int pipe_ends[2];
    // Close-on-exec keeps the write end out of ffmpeg. If the child held it too, closing input_
    // would never give it the end of file that finish relies on.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return "cannot start ffmpeg: " + std::string(std::strerror(errno));
    input_ = pipe_ends[1];

    char rate[32];
    std::snprintf(rate, sizeof rate, "%.9g", fps);
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel",  "error", "-y",
                                          "-f",     "image2pipe",   "-framerate", rate,    "-c:v",
                                          "png",    "-i",           "pipe:0"};
    if (kind == MovieKind::mp4) {
        // H.264 in 4:2:0 wants even sides; players expect yuv420p.
        for (char const* a : {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                              "-movflags", "+faststart", "-f", "mp4"})
            arguments.emplace_back(a);
    } else {
        // palettegen gives its palette only after the last frame, so the stream is split and the
        // second copy waits for it.
        for (char const* a : {"-filter_complex", "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-f", "gif"})
            arguments.emplace_back(a);
    }
    arguments.push_back(temporary_);
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, which must not change from here until the
    // spawn.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (messages_ >= 0) posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
    // The error comes back as the return value, not in errno.
    int const spawned = ::posix_spawnp(&ffmpeg_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    if (spawned != 0) {
        // A failed spawn leaves the pid unspecified; -1 keeps abandon from signalling some other
        // process.
        ffmpeg_ = -1;
        std::string const why = spawned == ENOENT ? "the ffmpeg program is not installed (Debian's package ffmpeg)"
                                                  : "ffmpeg cannot be started: " + std::string(std::strerror(spawned));
        abandon();
        return "cannot write the movie '" + path + "': " + why;
    }
    return {};
}

std::string MovieWriter::ffmpeg_failure(std::string const& what) {
    // Read before abandon, which closes the message file.
    std::string const said = last_line(messages_);
    abandon();
    return "cannot write the movie '" + path_ + "': " + what + (said.empty() ? "" : " (ffmpeg: " + said + ")");
}

std::string MovieWriter::add_frame(std::string_view png) {
    if (input_ < 0) return "cannot write the movie '" + path_ + "': it was not started";
    // The write blocks while the pipe is full, so frames come no faster than ffmpeg takes them.
    // After a failure input_ is -1, and later calls report that the movie was not started.
    if (!write_all_to_pipe(input_, png)) return ffmpeg_failure("ffmpeg stopped reading the frames");
    return {};
}

std::string MovieWriter::finish() {
    if (input_ < 0) return "cannot write the movie '" + path_ + "': it was not started";
    ::close(input_);
    input_ = -1;
    int status = 0;
    while (::waitpid(ffmpeg_, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid is reaped and may be reused, so it is forgotten before ffmpeg_failure can reach the
    // kill in abandon.
    ffmpeg_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ffmpeg_failure("ffmpeg failed");
    std::error_code ec;
    std::filesystem::rename(temporary_, destination_, ec);
    if (ec) return ffmpeg_failure("it cannot be put in place: " + ec.message());
    // The name is cleared only after the rename succeeded; until then abandon still removes the
    // temporary.
    temporary_.clear();
    registration_.release();
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
    return {};
}

}  // namespace corvane::series
