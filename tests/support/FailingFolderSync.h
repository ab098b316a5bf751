#pragma once

#include <cerrno>

// While one lives, fsync of a folder fails with the given error number (EIO
// by default), as on a disk that cannot write; fsync of a file goes on as
// ever. The test binaries are linked with fsync wrapped to make this possible.
class FailingFolderSync {
public:
    explicit FailingFolderSync(int error = EIO);
    ~FailingFolderSync();
    FailingFolderSync(const FailingFolderSync&) = delete;
    FailingFolderSync& operator=(const FailingFolderSync&) = delete;

    // The folder syncs refused so far.
    int refused() const;
};
