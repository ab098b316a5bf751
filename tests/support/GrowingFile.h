#pragma once

#include <string>

// While one lives, the first check of the file at the path (an fstat of a
// descriptor open on it) sees the file as it is, and right after it the file
// grows by the given bytes: a file that grows between a reader's check and its
// read. The test binaries are linked with fstat wrapped to make this possible.
class GrowingFile {
public:
    GrowingFile(const std::string& path, std::string more);
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Whether it has grown yet.
    bool grew() const;
};
