#include "formats/input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::formats {

InputBytes::InputBytes(std::string const& path, std::function<bool()> const& interrupted) {
    int& fd = fd_;
    if (path != "-") {
        // Only a regular file is mapped: a named pipe is not waited for here
        // (for a writer) but in read_bounded, where a wait can be interrupted.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
            static_cast<std::uint64_t>(status.st_size) <= input_size_limit()) {
            std::size_t const size = static_cast<std::size_t>(status.st_size);
            void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapped_ = mapped;
                mapped_size_ = size;
            }
        }
    }
    // Kept open until read_bounded has the file open too: a writer to a
    // named pipe that this open let in would otherwise find no reader left
    // for a moment and fail (SIGPIPE).
    if (!mapped_) read_ = read_bounded(path, input_size_limit(), interrupted);
    if (!mapped_ && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

InputBytes::~InputBytes() {
    if (mapped_) ::munmap(mapped_, mapped_size_);
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace corvane::formats
