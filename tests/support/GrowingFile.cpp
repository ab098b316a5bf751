/*
 * Makes a file grow between a reader's check and its read. fstat is wrapped at link time; while
 * armed, the first fstat matching the recorded device and inode returns the old status, then the
 * stored bytes are appended through a fresh descriptor.
 */
#include "GrowingFile.h"

#include "core/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool armed = false;
bool hasGrown = false;
std::string growingPath;
std::string growth;
dev_t device = 0;
ino_t inode = 0;

void grow() {
    const int descriptor = ::open(growingPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    hasGrown = orva::writeAll(descriptor, growth.data(), growth.size());
    ::close(descriptor);
}

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_fstat.
extern "C" {
int __real_fstat(int descriptor, struct stat* status);

int __wrap_fstat(int descriptor, struct stat* status) {
    const int result = __real_fstat(descriptor, status);
    if (result == 0 && armed && status->st_dev == device && status->st_ino == inode) {
        // Cleared before growing, so the growth happens once only.
        armed = false;
        grow();
    }
    return result;
}
}

GrowingFile::GrowingFile(const std::string& path, std::string more) {
    growingPath = path;
    growth = std::move(more);
    hasGrown = false;
    struct stat status {};
    // A path that cannot be stat'ed leaves the guard disarmed, so nothing grows and grew stays
    // false.
    armed = ::stat(path.c_str(), &status) == 0;
    device = status.st_dev;
    inode = status.st_ino;
}

GrowingFile::~GrowingFile() {
    armed = false;
}

bool GrowingFile::grew() const {
    return hasGrown;
}
