#include "core/LibraryOutput.h"

#include "core/Log.h"
#include "core/StandardStreams.h"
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
    // One hold at a time. A closed standard error is left closed: the memory
    // file would take its number and stay behind as standard error after the
    // hold.
    if (standardError() != STDERR_FILENO || ::fcntl(STDERR_FILENO, F_GETFD) < 0) {
        return;
    }
    // In memory, not in a file: nothing is left anywhere if the process ends meanwhile.
    OpenDescriptor file(::memfd_create("library output", MFD_CLOEXEC));
    OpenDescriptor saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!file.valid() || !saved.valid()) {
        return;
    }
    std::fflush(stderr);
    if (!moveDescriptor(file.get(), STDERR_FILENO)) {
        return;
    }
    beginStandardErrorHold(file.get(), saved.get());
    held = std::move(file);
    realStandardError = std::move(saved);
}

LibraryOutput::~LibraryOutput() {
    release();
}

int LibraryOutput::release() {
    if (!held.valid()) {
        return 0;
    }
    std::fflush(stderr);
    endStandardErrorHold();
    realStandardError.reset();

    struct stat status {};
    const off_t size = ::fstat(held.get(), &status) == 0 ? status.st_size : 0;
    const off_t limit = static_cast<off_t>(heldOutputLimit);
    const std::string text = readHeld(held.get(), size < limit ? size : limit);
    held.reset();

    const std::vector<std::string> lines = nonEmptyLines(text);
    for (const std::string& line : lines) {
        Log::info(line);
    }
    if (size > limit) {
        Log::info("The libraries wrote " + std::to_string(size - limit) + " bytes more, not shown.");
    }
    return static_cast<int>(lines.size());
}

} // namespace orva
