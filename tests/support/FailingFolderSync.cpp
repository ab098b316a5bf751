#include "FailingFolderSync.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

int syncFailure = 0;
int syncRefusals = 0;

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_fsync.
extern "C" {
int __real_fsync(int descriptor);

int __wrap_fsync(int descriptor) {
    struct stat status {};
    if (syncFailure != 0 && ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ++syncRefusals;
        errno = syncFailure;
        return -1;
    }
    return __real_fsync(descriptor);
}
}

FailingFolderSync::FailingFolderSync(int error) {
    syncFailure = error;
    syncRefusals = 0;
}

FailingFolderSync::~FailingFolderSync() {
    syncFailure = 0;
}

int FailingFolderSync::refused() const {
    return syncRefusals;
}
