/*
 * Wraps the raw write, dup2 and close calls. writeAll and moveDescriptor repeat a call cut by a
 * signal, and OpenDescriptor owns one descriptor whose close goes through reset, which the
 * destructor and move assignment both use.
 */
#include "core/Descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace orva {

bool writeAll(int descriptor, const void* bytes, std::size_t size) {
    const auto* begin = static_cast<const char*>(bytes);
    std::size_t written = 0;
    while (written < size) {
        // Each pass asks only for what is left: after 100 of 300 bytes go through, the next call
        // starts at begin + 100 and asks for 200.
        const ssize_t n = ::write(descriptor, begin + written, size - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            // A device at its end answers so; a second try would answer the same.
            errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool moveDescriptor(int from, int to) {
    while (::dup2(from, to) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

OpenDescriptor::~OpenDescriptor() {
    reset();
}

OpenDescriptor& OpenDescriptor::operator=(OpenDescriptor&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int OpenDescriptor::release() {
    const int handedOver = descriptor;
    descriptor = -1;
    return handedOver;
}

void OpenDescriptor::reset(int replacement) {
    // Skipping an equal replacement keeps reset(get()) from closing the descriptor it then holds.
    if (descriptor >= 0 && descriptor != replacement) {
        const int reason = errno;
        ::close(descriptor);
        errno = reason;
    }
    descriptor = replacement;
}

} // namespace orva
