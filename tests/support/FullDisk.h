#pragma once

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
