#pragma once

#include <cstdio>
#include <string>

// Sends everything written to standard error (file descriptor 2) into a
// temporary file while it lives; text() hands back what was written so far.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const;

private:
    int savedDescriptor;
    std::FILE* file;
};
