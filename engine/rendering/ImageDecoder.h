#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orva {

// The size of a picture as its header declares it.
struct ImageSize {
    unsigned width = 0;
    unsigned height = 0;
    // Bytes per pixel as decoded: the file's own channel count.
    unsigned channels = 0;

    std::uint64_t bytes() const { return std::uint64_t{width} * height * channels; }
};

// The most pixels a picture may have on either side: far above any picture the
// game ships and within what every GL 3 driver in use takes for a texture.
constexpr unsigned maxImageSide = 4096;

// What decoding one picture gave.
struct DecodedImage {
    // Rows of width * channels bytes, first row first; null when the picture was
    // refused. The caller frees it with std::free.
    unsigned char* pixels = nullptr;
    ImageSize size;
    // When refused: the whole message, naming the file.
    std::string problem;
    // The most bytes the decoder held at once: the measure of its work.
    std::size_t peakBytes = 0;
};

// Reads no more of the file than its header. False, with the reason (to follow
// the file's name), when it is no regular picture file or no picture at all.
bool readImageSize(const std::string& path, ImageSize& size, std::string& problem);

// Decodes a picture at its own channel count. The file must be a regular file
// within the picture size cap; its header must declare at most maxImageSide on
// either side; and the decoder may hold no more than that size needs (with room
// for the file itself), so data that unpacks to more than its header says is
// refused, never decoded into gigabytes. A caller that weighed the picture
// before (by its header, when its entry was made) gives what it reserved: a
// picture that now declares more bytes than that is refused undecoded.
DecodedImage decodeImage(const std::string& path, std::uint64_t reservedBytes = 0);

} // namespace orva
