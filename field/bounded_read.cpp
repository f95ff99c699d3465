#include "field/bounded_read.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace corvane {

namespace {

namespace fs = std::filesystem;

// 0: not set, the environment or the default decides.
std::atomic<std::uint64_t> limit_override{0};

// The first read of an input of unknown size; doubled from there.
constexpr std::size_t first_chunk = std::size_t{1} << 16;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string system_message(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

std::string shown_name(std::string const& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

// "4294967296 bytes (4 GiB)": the exact figure, and one a reader takes in at a glance.
std::string size_text(std::uint64_t bytes) {
    std::string text = std::to_string(bytes) + " bytes";
    static char const* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = -1;
    double scaled = static_cast<double>(bytes);
    while (scaled >= 1024.0 && unit < 5) {
        scaled /= 1024.0;
        ++unit;
    }
    if (unit >= 0) {
        char shown[32];
        std::snprintf(shown, sizeof shown, " (%.4g %s)", scaled, units[unit]);
        text += shown;
    }
    return text;
}

std::string limit_advice() { return "; CORVANE_MAX_INPUT_BYTES raises the limit"; }

BoundedRead failure(std::string message) { return {{}, std::move(message)}; }

bool was_interrupted(std::function<bool()> const& interrupted) { return interrupted && interrupted(); }

BoundedRead interruption() { return failure("interrupted"); }

BoundedRead out_of_memory(std::string const& path, std::uint64_t bytes) {
    return failure("cannot read " + shown_name(path) + ": not enough memory for " + size_text(bytes));
}

// An input of unknown size is read in chunks that are kept apart until its
// end, then joined into one buffer of its exact size, each chunk freed as
// soon as it is copied. Growing one buffer would hold the old and the new one
// at once: twice the limit at the peak. Chunks double from the first read up
// to this size, so the peak is the input and at most one chunk more.
constexpr std::size_t largest_chunk = std::size_t{1} << 26;

std::string joined(std::vector<std::string>& chunks, std::size_t size) {
    if (chunks.size() == 1) return std::move(chunks.front());
    std::string whole;
    whole.reserve(size);
    for (std::string& chunk : chunks) {
        whole.append(chunk);
        std::string().swap(chunk);
    }
    return whole;
}

// Reads until the end or until more than `limit` bytes came; `expected` sizes
// the first read (a regular file's size, so one read and one more to see the end).
BoundedRead read_stream(std::FILE* file, std::string const& path, std::uint64_t limit, std::uint64_t expected,
                        std::function<bool()> const& interrupted) {
    // One byte beyond the limit shows that the input passes it.
    std::uint64_t const ceiling = limit == UINT64_MAX ? limit : limit + 1;
    std::vector<std::string> chunks;
    std::uint64_t size = 0;
    std::uint64_t chunk = std::max<std::uint64_t>(expected + 1, first_chunk);
    std::uint64_t wanted = 0;  // what the buffers hold once the next one is made
    try {
        for (;;) {
            std::uint64_t const room = std::min(chunk, ceiling - size);
            wanted = size + room;
            chunks.emplace_back(static_cast<std::size_t>(room), '\0');
            std::string& last = chunks.back();
            std::size_t got = 0;
            for (;;) {
                got += std::fread(last.data() + got, 1, last.size() - got, file);
                if (!std::ferror(file) || errno != EINTR) break;
                // A signal broke off the wait for more input: only an interruption ends the read.
                if (was_interrupted(interrupted)) return interruption();
                std::clearerr(file);
            }
            last.resize(got);
            size += got;
            if (got < room || size >= ceiling) break;
            if (was_interrupted(interrupted)) return interruption();
            chunk = std::min<std::uint64_t>(chunk * 2, std::max<std::uint64_t>(chunk, largest_chunk));
        }
        if (size > limit)
            return failure(shown_name(path) + " passes the input limit of " + size_text(limit) + limit_advice());
        if (std::ferror(file)) return failure("cannot read " + shown_name(path) + ": " + system_message(errno));
        wanted = size;
        return {joined(chunks, static_cast<std::size_t>(size)), {}};
    } catch (std::bad_alloc const&) {
        return out_of_memory(path, wanted);
    } catch (std::length_error const&) {
        return out_of_memory(path, wanted);
    }
}

}  // namespace

std::string input_limit_environment_error() {
    char const* const text = std::getenv("CORVANE_MAX_INPUT_BYTES");
    if (!text || parse_byte_size(text)) return {};
    return std::string("CORVANE_MAX_INPUT_BYTES must be a size in bytes such as 8589934592 or 8G, got '") + text + "'";
}

std::uint64_t input_size_limit() {
    if (std::uint64_t const set = limit_override.load(std::memory_order_relaxed); set != 0) return set;
    if (char const* const text = std::getenv("CORVANE_MAX_INPUT_BYTES"))
        if (std::optional<std::uint64_t> const bytes = parse_byte_size(text)) return *bytes;
    return default_input_size_limit;
}

void set_input_size_limit(std::uint64_t bytes) { limit_override.store(bytes, std::memory_order_relaxed); }

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
    std::uint64_t value = 0;
    auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() || value == 0) return std::nullopt;
    std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    int shift = 0;
    if (!unit.empty()) {
        switch (unit.front()) {
        case 'k':
        case 'K': shift = 10; break;
        case 'm':
        case 'M': shift = 20; break;
        case 'g':
        case 'G': shift = 30; break;
        case 't':
        case 'T': shift = 40; break;
        default: return std::nullopt;
        }
        unit.remove_prefix(1);
        if (unit != "" && unit != "B" && unit != "iB") return std::nullopt;
    }
    if (value > (UINT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

BoundedRead read_bounded(std::string const& path, std::uint64_t limit, std::function<bool()> const& interrupted) {
    if (path == "-") return read_stream(stdin, path, limit, 0, interrupted);

    std::error_code ec;
    fs::file_status const status = fs::status(path, ec);
    if (!ec && fs::is_directory(status)) return failure("cannot open '" + path + "': " + system_message(EISDIR));
    std::uint64_t expected = 0;
    if (!ec && fs::is_regular_file(status)) {
        std::uintmax_t const size = fs::file_size(path, ec);
        if (!ec && size > limit)
            return failure("'" + path + "' is " + size_text(size) + ", more than the input limit of " +
                           size_text(limit) + limit_advice());
        if (!ec) expected = size;
    }
    std::unique_ptr<std::FILE, FileCloser> file;
    for (;;) {
        errno = 0;
        file.reset(std::fopen(path.c_str(), "rb"));
        if (file || errno != EINTR) break;
        // A signal broke off the wait for a writer to a named pipe.
        if (was_interrupted(interrupted)) return interruption();
    }
    if (!file) return failure("cannot open '" + path + "': " + system_message(errno));
    // A regular file that grows while it is read is still stopped at the limit.
    return read_stream(file.get(), path, limit, expected, interrupted);
}

}  // namespace corvane
