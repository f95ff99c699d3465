/*
 * Maps an input into memory where it can and otherwise reads it through read_bounded; a set
 * mapped_ tells bytes() and the destructor which of the two holds the data.
 */
#include "formats/input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::formats {

InputBytes::InputBytes(std::string const& path) {
    if (path != "-") {
        int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        // mmap refuses a length of zero, so an empty file is left to read_bounded.
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
            static_cast<std::uint64_t>(status.st_size) <= input_size_limit()) {
            std::size_t const size = static_cast<std::size_t>(status.st_size);
            void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapped_ = mapped;
                mapped_size_ = size;
            }
        }
        // A mapping outlives its descriptor, so this close serves both outcomes.
        if (fd >= 0) ::close(fd);
        if (mapped_) return;
    }
    read_ = read_bounded(path);
}

InputBytes::~InputBytes() {
    if (mapped_) ::munmap(mapped_, mapped_size_);
}

}  // namespace corvane::formats
