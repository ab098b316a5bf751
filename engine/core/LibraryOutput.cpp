#include "core/LibraryOutput.h"

#include "core/Log.h"
#include "core/StringUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orva {

namespace {

// The real standard error while a hold lives; -1 otherwise.
int realStandardError = -1;

// A library that prints more than this while held is not quiet but broken;
// what is past it is counted, not kept.
constexpr off_t heldLimit = 64 * 1024;

bool moveDescriptor(int from, int to) {
    while (::dup2(from, to) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::string readHeld(int descriptor, off_t size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(descriptor, &text[static_cast<std::size_t>(done)],
                                  static_cast<std::size_t>(size - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    text.resize(static_cast<std::size_t>(done));
    return text;
}

} // namespace

LibraryOutput::LibraryOutput() {
    // A closed standard error is left closed: the memory file would take its
    // number and stay behind as standard error after the hold.
    if (realStandardError >= 0 || ::fcntl(STDERR_FILENO, F_GETFD) < 0) {
        return;
    }
    // In memory, not in a file: nothing is left anywhere if the process ends meanwhile.
    const int file = ::memfd_create("library output", MFD_CLOEXEC);
    if (file < 0) {
        return;
    }
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::fflush(stderr);
    if (saved < 0 || !moveDescriptor(file, STDERR_FILENO)) {
        if (saved >= 0) {
            ::close(saved);
        }
        ::close(file);
        return;
    }
    held = file;
    realStandardError = saved;
}

LibraryOutput::~LibraryOutput() {
    release();
}

int LibraryOutput::release() {
    if (held < 0) {
        return 0;
    }
    std::fflush(stderr);
    moveDescriptor(realStandardError, STDERR_FILENO);
    ::close(realStandardError);
    realStandardError = -1;

    struct stat status {};
    const off_t size = ::fstat(held, &status) == 0 ? status.st_size : 0;
    const std::string text = readHeld(held, size < heldLimit ? size : heldLimit);
    ::close(held);
    held = -1;

    const std::vector<std::string> lines = nonEmptyLines(text);
    for (const std::string& line : lines) {
        Log::info(line);
    }
    if (size > heldLimit) {
        Log::info("The libraries wrote " + std::to_string(size - heldLimit) + " bytes more, not shown.");
    }
    return static_cast<int>(lines.size());
}

int LibraryOutput::standardError() {
    return realStandardError >= 0 ? realStandardError : STDERR_FILENO;
}

} // namespace orva
