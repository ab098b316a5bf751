#include "FailingOpen.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <utility>

namespace {

std::string failingPath;
int openFailure = 0;
int openRefusals = 0;

// Compared in place: an open in a signal handler or under a failing
// allocator allocates nothing here.
bool fails(const char* path) {
    if (openFailure == 0 || path == nullptr || failingPath.empty()) {
        return false;
    }
    const std::size_t length = failingPath.size();
    if (failingPath.back() == '/') {
        // A file in that folder itself, not in one below it.
        return std::strncmp(path, failingPath.c_str(), length) == 0 && path[length] != '\0' &&
               std::strchr(path + length, '/') == nullptr;
    }
    return failingPath == path;
}

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_open.
extern "C" {
int __real_open(const char* path, int flags, ...);

int __wrap_open(const char* path, int flags, ...) {
    // The mode is there only for a file that may be made.
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if (fails(path)) {
        ++openRefusals;
        errno = openFailure;
        return -1;
    }
    return __real_open(path, flags, mode);
}
}

FailingOpen::FailingOpen(std::string path, int error) {
    failingPath = std::move(path);
    openFailure = error;
    openRefusals = 0;
}

FailingOpen::~FailingOpen() {
    openFailure = 0;
}

int FailingOpen::refused() const {
    return openRefusals;
}
