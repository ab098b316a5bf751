#include "FailingLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

enum class Mode { Ever, NoLocks, AsOnNfs };

Mode mode = Mode::Ever;
int lockFailure = 0;
int lockRefusals = 0;

// As the NFS client does it: a lock of the whole file of the process's own
// (F_SETLK), so an exclusive one needs the file open for writing (EBADF
// otherwise), a process never conflicts with itself, and closing any of its
// descriptors of the file lets go of the lock.
int lockAsOnNfs(int descriptor, int operation) {
    struct flock range {};
    range.l_whence = SEEK_SET;
    range.l_type = (operation & LOCK_EX) != 0 ? F_WRLCK : (operation & LOCK_SH) != 0 ? F_RDLCK : F_UNLCK;
    if (::fcntl(descriptor, (operation & LOCK_NB) != 0 ? F_SETLK : F_SETLKW, &range) == 0) {
        return 0;
    }
    if (errno == EACCES || errno == EAGAIN) {
        errno = EWOULDBLOCK;
    } else {
        ++lockRefusals;
    }
    return -1;
}

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_flock.
extern "C" {
int __real_flock(int descriptor, int operation);

int __wrap_flock(int descriptor, int operation) {
    if (mode == Mode::NoLocks && (operation & (LOCK_EX | LOCK_SH)) != 0) {
        ++lockRefusals;
        errno = lockFailure;
        return -1;
    }
    if (mode == Mode::AsOnNfs) {
        return lockAsOnNfs(descriptor, operation);
    }
    return __real_flock(descriptor, operation);
}
}

NoLocks::NoLocks(int error) {
    mode = Mode::NoLocks;
    lockFailure = error;
    lockRefusals = 0;
}

NoLocks::~NoLocks() {
    mode = Mode::Ever;
}

int NoLocks::refused() const {
    return lockRefusals;
}

LocksAsOnNfs::LocksAsOnNfs() {
    mode = Mode::AsOnNfs;
    lockRefusals = 0;
}

LocksAsOnNfs::~LocksAsOnNfs() {
    mode = Mode::Ever;
}

int LocksAsOnNfs::refused() const {
    return lockRefusals;
}
