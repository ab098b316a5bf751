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

// The engine reads PNG (through libpng), JPEG (through libjpeg-turbo), BMP and
// TGA (through stb_image, built with those two readers only). Any other format
// is refused by its first bytes, naming it, before a decoder sees it. A file is
// opened once, checked on its descriptor (a regular file within the picture
// size cap) and read a piece at a time, never held whole.

// Reads the file's header and no more, and checks what it declares as the
// decode does: a side past maxImageSide, or a BMP or TGA file too short for
// the pixels it declares, is refused here, before anything is weighed. False,
// with the whole message naming the file (the decode's message for the same
// file), when it is refused or is no picture the engine reads.
bool readImageSize(const std::string& path, ImageSize& size, std::string& problem);

// Decodes a picture at its own channel count (1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA; palettes expanded, transparency made alpha, 16 bits cut to 8). The
// header's checks come first, and a caller that weighed the picture before (by
// its header, when its entry was made) gives what it reserved: a picture that
// now declares more bytes than that is refused undecoded.
//
// What is bounded: what the decoder holds at once (its pixels, rows, tables
// and, for a progressive JPEG, its coefficients), counted block by block as it
// allocates and frees, may not pass a limit set by the header's size alone
// (the pixels, 8 bytes more a pixel, 512 bytes a row and a column, and 1 MB).
// Data is never unpacked past what the header's pixels need: a PNG's rows are
// read to the last one and the rest is never inflated, a BMP or TGA is read
// pixel by pixel, and a file that ends before its pixels do is refused. A
// progressive JPEG may have at most JpegReader::maxScans scans. So any file
// within the size cap decodes or is refused within about 200 MB and a few
// seconds, and the decoders' errors and warnings never reach the terminal.
DecodedImage decodeImage(const std::string& path, std::uint64_t reservedBytes = 0);

} // namespace orva
