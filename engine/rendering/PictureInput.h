#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orva {

// A picture file read through its open descriptor, a piece at a time, for the
// decoders: none of them holds the whole file.
class PictureInput {
public:
    explicit PictureInput(int descriptor);

    // The file's first bytes, at most `count` (fewer when the file is shorter),
    // left to be read again.
    const unsigned char* head(std::size_t count, std::size_t& got);

    // Copies up to `most` of the next bytes (fewer when fewer are buffered);
    // 0 at the end of the file.
    std::size_t read(void* into, std::size_t most);
    // The next bytes as they lie in the buffer, consumed; 0 at the end.
    std::size_t next(const unsigned char*& bytes);
    void skip(std::uint64_t count);
    // Back to the first byte.
    void rewind();

    // A reader asked for more than the file has, or a read failed.
    bool ended() const { return atEnd; }
    // The system's error number when a read failed; 0 otherwise.
    int error() const { return failure; }

private:
    // Reads more into the buffer after what it holds; false when nothing came.
    bool fill();

    int descriptor;
    std::vector<unsigned char> buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int failure = 0;
};

} // namespace orva
