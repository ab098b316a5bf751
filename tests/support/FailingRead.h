#pragma once

#include <cstdint>
#include <string>

// While one lives, reads of the given file fail with the given error number
// from the given offset on, as on a disk whose sector there cannot be read
// (EIO): 0 fails the first read; N lets the first N bytes be read (a read
// across them stops there) and fails every read past them. Each descriptor of
// that file is refused alike; other files read as ever. The test binaries are
// linked with read wrapped to make this possible; only their own calls are
// wrapped, so a library that reads a descriptor itself is not refused.
class FailingRead {
public:
    FailingRead(std::string path, int error, std::uint64_t from = 0);
    ~FailingRead();
    FailingRead(const FailingRead&) = delete;
    FailingRead& operator=(const FailingRead&) = delete;

    // The reads refused so far.
    int refused() const;
};
