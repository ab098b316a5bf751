#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Bytes held as a regular file in memory, reached by a path, so an input goes
// through the engine's own open-and-check path as a file on disk would,
// without touching the disk.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // "/proc/self/fd/N"; empty when no memory file could be made.
    const std::string& path() const { return where; }

private:
    int descriptor = -1;
    std::string where;
};

} // namespace fuzz
