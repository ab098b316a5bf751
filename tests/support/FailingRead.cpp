#include "FailingRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace {

std::string unreadablePath;
int readFailure = 0;
std::uint64_t failingFrom = 0;
int readRefusals = 0;

// Whether the descriptor is the failing file's, told by the file itself (its
// device and inode), not by a name. Only system calls: a read in a signal
// handler (the standard-error hold's pass-on) or under a failing allocator
// allocates nothing here. fstatat, not fstat, which another stand-in wraps.
bool ofFailingFile(int descriptor) {
    struct stat named {};
    struct stat opened {};
    return ::stat(unreadablePath.c_str(), &named) == 0 && ::fstatat(descriptor, "", &opened, AT_EMPTY_PATH) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_read.
extern "C" {
ssize_t __real_read(int descriptor, void* into, std::size_t size);

ssize_t __wrap_read(int descriptor, void* into, std::size_t size) {
    if (readFailure == 0) {
        return __real_read(descriptor, into, size);
    }
    const int before = errno;
    const off_t at = ofFailingFile(descriptor) ? ::lseek(descriptor, 0, SEEK_CUR) : -1;
    errno = before;
    if (at < 0) {
        return __real_read(descriptor, into, size);
    }
    const auto offset = static_cast<std::uint64_t>(at);
    if (offset >= failingFrom) {
        ++readRefusals;
        errno = readFailure;
        return -1;
    }
    if (size > failingFrom - offset) {
        size = static_cast<std::size_t>(failingFrom - offset);
    }
    return __real_read(descriptor, into, size);
}
}

FailingRead::FailingRead(std::string path, int error, std::uint64_t from) {
    unreadablePath = std::move(path);
    failingFrom = from;
    readRefusals = 0;
    readFailure = error;
}

FailingRead::~FailingRead() {
    readFailure = 0;
}

int FailingRead::refused() const {
    return readRefusals;
}
