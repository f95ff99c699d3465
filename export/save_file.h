#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <system_error>

#include "export/staged_temporaries.h"

namespace corvane {

// Outcome of writing a file; `error` names the file and the reason, e.g.
// "cannot write 'out/x.eps': No such file or directory".
struct SaveResult {
    bool ok = true;
    std::string error;

    explicit operator bool() const { return ok; }
};

// Writes a file so that a failure never leaves it half written: `write` fills
// a new temporary file beside the target, which replaces the target only
// once everything was written, flushed and closed. On failure the temporary
// is removed and an existing target is left as it was. A symbolic link stays
// a link and the file it names is replaced, or created when it does not
// exist yet, as a shell's redirection does (see file_written_for). A target that exists
// but is not a regular file (a device, a pipe), and a link to an open
// descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N), is written in place
// instead: those cannot be replaced.
SaveResult save_text_file(std::string const& path, std::function<bool(std::ostream&)> const& write);

// A file written completely to its temporary but not yet put in place, so
// that several files can be written and then replaced together: commit()
// renames the temporary over the target; a staged file that is destroyed
// without a commit removes its temporary and leaves the target as it was.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(StagedFile const&) = delete;
    StagedFile& operator=(StagedFile const&) = delete;
    ~StagedFile();

    SaveResult commit();

private:
    friend SaveResult stage_text_file(std::string const& path, std::function<bool(std::ostream&)> const& write,
                                      StagedFile& staged);
    void discard();

    std::string path_;
    std::filesystem::path temporary_;  // empty: nothing to put in place
    std::filesystem::path destination_;
    TemporaryRegistration registration_;  // lets a signal handler remove the temporary
};

// The first half of save_text_file: everything but the final rename. A
// target that is written in place (a device, a pipe) is written at once.
SaveResult stage_text_file(std::string const& path, std::function<bool(std::ostream&)> const& write,
                           StagedFile& staged);

// The file that writing to `path` creates or replaces: `path` itself, or
// where the symbolic links it names lead, followed one by one as the kernel
// does on opening, also to a file that does not exist yet. Sets `ec` for a
// link that cannot be read or a chain that does not end (ELOOP).
std::filesystem::path file_written_for(std::filesystem::path const& path, std::error_code& ec);

// Whether `path` could be written by save_text_file now, found without
// changing anything there: lets a caller refuse a bad target before a long
// computation rather than after it.
SaveResult check_output_path(std::string const& path);

}  // namespace corvane
