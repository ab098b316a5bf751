#pragma once

#include <cerrno>
#include <cstddef>

// While one lives, the disk has room for the given number of bytes more: a
// write to a regular file past them writes what fits and then fails with
// ENOSPC ("No space left on device"), as on a disk that fills; writes to
// pipes and terminals go on as ever. The test binaries are linked with write
// wrapped to make this possible, so no test needs a device that is full.
class FullDisk {
public:
    explicit FullDisk(std::size_t room = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // The writes refused so far.
    int refused() const;
};

// While one lives, a write to a regular file takes nothing and says so (it
// returns 0, with no error), as a device at its end may; writes to pipes and
// terminals go on as ever. A writer that tried again would wait for ever.
class StalledDisk {
public:
    StalledDisk();
    ~StalledDisk();
    StalledDisk(const StalledDisk&) = delete;
    StalledDisk& operator=(const StalledDisk&) = delete;

    // The writes that took nothing so far.
    int stalled() const;
};

// While one lives, the first write to the file that the given descriptor
// names, through whichever descriptor it comes, waits once it has begun until
// the test lets it go on: a writer on another thread is then known to be in
// the middle of what it writes. Other writes go on as ever.
class HeldWrite {
public:
    explicit HeldWrite(int descriptor);
    // Lets the write go on if it still waits.
    ~HeldWrite();
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    // Returns once the write has begun and waits.
    void awaitWriter();
    void letGo();

private:
    int arrived[2] = {-1, -1};
    int goOn[2] = {-1, -1};
    bool letGoAlready = false;
};

// While one lives, a write to a regular file fails with the given error number
// (EIO by default), as on a disk that cannot be written; writes to pipes and
// terminals go on as ever.
class FailingDisk {
public:
    explicit FailingDisk(int error = EIO);
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // The writes refused so far.
    int refused() const;
};
