#include "FullDisk.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool full = false;
std::size_t roomLeft = 0;
int writeRefusals = 0;
bool stalling = false;
int stalls = 0;
int writeFailure = 0;
int failedWrites = 0;

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_write.
extern "C" {
ssize_t __real_write(int descriptor, const void* bytes, std::size_t size);

ssize_t __wrap_write(int descriptor, const void* bytes, std::size_t size) {
    struct stat status {};
    if ((!full && !stalling && writeFailure == 0) || size == 0 || ::fstat(descriptor, &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return __real_write(descriptor, bytes, size);
    }
    if (writeFailure != 0) {
        ++failedWrites;
        errno = writeFailure;
        return -1;
    }
    if (stalling) {
        ++stalls;
        return 0;
    }
    if (roomLeft == 0) {
        ++writeRefusals;
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = __real_write(descriptor, bytes, size < roomLeft ? size : roomLeft);
    if (written > 0) {
        roomLeft -= static_cast<std::size_t>(written);
    }
    return written;
}
}

FullDisk::FullDisk(std::size_t room) {
    full = true;
    roomLeft = room;
    writeRefusals = 0;
}

FullDisk::~FullDisk() {
    full = false;
}

int FullDisk::refused() const {
    return writeRefusals;
}

StalledDisk::StalledDisk() {
    stalling = true;
    stalls = 0;
}

StalledDisk::~StalledDisk() {
    stalling = false;
}

int StalledDisk::stalled() const {
    return stalls;
}

FailingDisk::FailingDisk(int error) {
    failedWrites = 0;
    writeFailure = error;
}

FailingDisk::~FailingDisk() {
    writeFailure = 0;
}

int FailingDisk::refused() const {
    return failedWrites;
}
