#pragma once

#include <string>

// While one lives, every open of the given path fails with the given error
// number before the system is asked, as when the process has no descriptor
// left (EMFILE), the system none (ENFILE), memory runs out (ENOMEM) or the
// disk cannot be read (EIO); other paths open as ever. A path that ends in a
// slash stands for every file in that folder ("data/screenshots/"). The test
// binaries are linked with open wrapped to make this possible.
class FailingOpen {
public:
    FailingOpen(std::string path, int error);
    ~FailingOpen();
    FailingOpen(const FailingOpen&) = delete;
    FailingOpen& operator=(const FailingOpen&) = delete;

    // The opens refused so far.
    int refused() const;
};
