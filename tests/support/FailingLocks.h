#pragma once

#include <cerrno>

// While one lives, flock behaves as on a file system that gives no locks:
// every lock fails with the given error number (ENOLCK by default, as in an
// NFS home whose lock service cannot be reached); unlocking goes on as ever.
// The test binaries are linked with flock wrapped to make this possible.
class NoLocks {
public:
    explicit NoLocks(int error = ENOLCK);
    ~NoLocks();
    NoLocks(const NoLocks&) = delete;
    NoLocks& operator=(const NoLocks&) = delete;

    // The locks refused so far.
    int refused() const;
};

// While one lives, flock behaves as on NFS, where it is a lock of the whole
// file of the process's own (fcntl's): an exclusive one needs the file open
// for writing and fails with EBADF otherwise, a process never conflicts with
// itself, and closing any of its descriptors of the file lets go of the lock.
class LocksAsOnNfs {
public:
    LocksAsOnNfs();
    ~LocksAsOnNfs();
    LocksAsOnNfs(const LocksAsOnNfs&) = delete;
    LocksAsOnNfs& operator=(const LocksAsOnNfs&) = delete;

    // The locks refused so far, not counting those held by another.
    int refused() const;
};
