/*
 * Copies the input into an anonymous in-memory file and exposes it by a /proc path, which stays
 * usable while the object holds the descriptor.
 */
#include "MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size) {
    descriptor = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(descriptor, data + written, size - written);
        // A failed write leaves the path empty.
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    where = "/proc/self/fd/" + std::to_string(descriptor);
}

MemoryFile::~MemoryFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

} // namespace fuzz
