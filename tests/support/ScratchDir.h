#pragma once

#include <string>

// A fresh empty folder that becomes the working directory while the object
// lives; the previous working directory is restored and the folder removed.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return folder; }

    // Helpers for fixtures: write or read a file relative to the folder.
    void write(const std::string& relativePath, const std::string& content) const;
    std::string read(const std::string& relativePath) const;
    bool exists(const std::string& relativePath) const;

private:
    std::string folder;
    std::string previous;
};
