#include "export/save_file.h"

#include "export/staged_temporaries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

namespace corvane {

namespace {

namespace fs = std::filesystem;

SaveResult failure(std::string const& path, std::string_view reason) {
    std::string error = "cannot write '";
    error += path;
    error += "': ";
    error += reason;
    return {false, std::move(error)};
}

// The library reports the cause of a failed open, write or close through
// errno only; when it left none, the failure is still a write error.
SaveResult failure_from_errno(std::string const& path, int saved_errno) {
    return failure(path, std::strerror(saved_errno != 0 ? saved_errno : EIO));
}

// /dev/stdout, /dev/fd/1, /proc/self/fd/1 and the like are links to open
// descriptors. Replacing the file one of them leads to would take the data
// away from the descriptor's owner (a shell's redirection, say).
bool names_a_descriptor(fs::path const& path) {
    std::string const& text = path.native();
    std::error_code ec;
    return (text.starts_with("/dev/") || text.starts_with("/proc/")) && fs::is_symlink(fs::symlink_status(path, ec));
}

// Where and how a target is written.
struct Plan {
    SaveResult verdict;
    bool in_place = false;
    fs::path destination;                        // the file to replace, links resolved
    fs::perms permissions = fs::perms::unknown;  // those of the file replaced
};

Plan plan_for(std::string const& path) {
    Plan plan;
    if (path.empty()) {
        plan.verdict = failure(path, std::strerror(ENOENT));
        return plan;
    }
    fs::path const target(path);
    std::error_code ec;
    fs::file_status const status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        plan.verdict = failure(path, std::strerror(EISDIR));
        return plan;
    }
    if ((fs::exists(status) && !fs::is_regular_file(status)) || names_a_descriptor(target)) {
        plan.in_place = true;
        return plan;
    }
    plan.destination = file_written_for(target, ec);
    if (ec) {
        plan.verdict = failure(path, ec.message());
        return plan;
    }
    if (fs::exists(status)) {
        // Replacing the file by renaming would bypass its own write permission.
        errno = 0;
        if (!std::ofstream(target, std::ios::binary | std::ios::app)) {
            plan.verdict = failure_from_errno(path, errno);
            return plan;
        }
        plan.permissions = status.permissions();
    }
    return plan;
}

// The longest file name the usual Linux file systems (ext4, XFS, Btrfs,
// tmpfs) admit, in bytes.
constexpr std::size_t longest_file_name = 255;

// The part of `name` that fits in `room` bytes, not cut inside a UTF-8
// sequence, so that a shortened temporary still shows as text.
std::string_view leading_part(std::string_view name, std::size_t room) {
    if (name.size() <= room) return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// Creates a new, empty file with a name no other file has, in the directory
// of `destination`; returns its path, or an empty path with errno set. The
// name is "." + the target's name + ".XXXXXXXX.tmp", the target's name cut
// short where the whole would pass the file system's limit: a target with a
// name of 255 bytes can still be written.
fs::path create_temporary_beside(fs::path const& destination, TemporaryRegistration& registration) {
    std::random_device random;
    char suffix[16];
    constexpr std::size_t added = 1 + 13;  // "." in front, ".XXXXXXXX.tmp" behind
    std::string const stem(leading_part(destination.filename().native(), longest_file_name - added));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        fs::path candidate = destination;
        candidate.replace_filename("." + stem + suffix);
        // Its place in the list is ready before the file exists, so that no
        // moment passes with the file made but not yet listed.
        TemporaryRegistration held(candidate.native());
        errno = 0;
        // "x": fail rather than reuse a file that exists.
        std::FILE* const file = std::fopen(candidate.c_str(), "wx");
        if (file == nullptr) {
            int const open_errno = errno;
            held.release();
            errno = open_errno;
            if (errno != EEXIST) break;
            continue;
        }
        // Listed only once it is ours, so that a signal handler never removes another's file.
        held.publish();
        registration = std::move(held);
        std::fclose(file);
        return candidate;
    }
    return {};
}

SaveResult write_in_place(std::string const& path, std::function<bool(std::ostream&)> const& write) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return failure_from_errno(path, errno);
    bool const written = write(out);
    int const write_errno = errno;
    out.close();
    if (!written || out.fail()) return failure_from_errno(path, write_errno != 0 ? write_errno : errno);
    return {};
}

}  // namespace

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      destination_(std::move(other.destination_)),
      registration_(std::move(other.registration_)) {
    other.temporary_.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        destination_ = std::move(other.destination_);
        registration_ = std::move(other.registration_);
        other.temporary_.clear();
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
    if (temporary_.empty()) return;
    std::error_code ec;
    fs::remove(temporary_, ec);
    registration_.release();
    temporary_.clear();
}

SaveResult StagedFile::commit() {
    if (temporary_.empty()) return {};
    std::error_code ec;
    fs::rename(temporary_, destination_, ec);
    if (ec) {
        discard();
        return failure(path_, ec.message());
    }
    registration_.release();
    temporary_.clear();
    return {};
}

SaveResult stage_text_file(std::string const& path, std::function<bool(std::ostream&)> const& write,
                           StagedFile& staged) {
    staged = StagedFile();
    Plan const plan = plan_for(path);
    if (!plan.verdict) return plan.verdict;
    if (plan.in_place) return write_in_place(path, write);

    TemporaryRegistration registration;
    fs::path const temporary = create_temporary_beside(plan.destination, registration);
    if (temporary.empty()) return failure_from_errno(path, errno);
    std::error_code ec;
    if (plan.permissions != fs::perms::unknown) fs::permissions(temporary, plan.permissions, ec);

    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    bool written = false;
    try {
        written = out && write(out);
    } catch (...) {
        // Memory running out in the writer: the temporary must not outlive it.
        out.close();
        fs::remove(temporary, ec);
        throw;
    }
    int const write_errno = errno;
    out.close();
    if (!written || out.fail()) {
        fs::remove(temporary, ec);
        return failure_from_errno(path, write_errno != 0 ? write_errno : errno);
    }
    staged.path_ = path;
    staged.temporary_ = temporary;
    staged.destination_ = plan.destination;
    staged.registration_ = std::move(registration);
    return {};
}

SaveResult save_text_file(std::string const& path, std::function<bool(std::ostream&)> const& write) {
    StagedFile staged;
    if (SaveResult const result = stage_text_file(path, write, staged); !result) return result;
    return staged.commit();
}

fs::path file_written_for(fs::path const& path, std::error_code& ec) {
    // As many links as the kernel follows in one lookup.
    constexpr int most_links = 40;
    ec.clear();
    fs::path file = path;
    for (int links = 0;; ++links) {
        std::error_code missing;
        if (!fs::is_symlink(fs::symlink_status(file, missing))) return file;
        if (links == most_links) {
            ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            return path;
        }
        fs::path const next = fs::read_symlink(file, ec);
        if (ec) return path;
        // A relative link is read from the directory that holds it.
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
}

SaveResult check_output_path(std::string const& path) {
    Plan const plan = plan_for(path);
    if (!plan.verdict || plan.in_place) return plan.verdict;
    // Only creating a file shows that the directory exists and admits one.
    TemporaryRegistration registration;
    fs::path const temporary = create_temporary_beside(plan.destination, registration);
    if (temporary.empty()) return failure_from_errno(path, errno);
    std::error_code ec;
    fs::remove(temporary, ec);
    return {};
}

}  // namespace corvane
