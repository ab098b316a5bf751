// PNG files made byte by byte, so a test can give a decoder exactly the header
// and data it means (a header that declares more than its data holds, data
// that unpacks to more than its header says, a well-formed picture in one of
// the layouts a decoder needs most memory for), and a benchmark a picture of
// the largest size at little cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace picturefiles {

struct PngHeader {
    std::uint32_t width;
    std::uint32_t height;
    int bitDepth = 8;
    // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    int colourType = 6;
    bool interlaced = false;
    // PLTE's entries (three bytes each; none: 256 of one grey) and tRNS's
    // data (none: no chunk).
    std::string palette = "";
    std::string transparency = "";
};

// The zlib stream of `bytes` bytes of zeros, deflated a piece at a time: a
// few kilobytes stand for many megabytes. None when zlib fails.
std::optional<std::string> deflatedZeros(std::size_t bytes);

// The zlib stream of the data; none when zlib fails.
std::optional<std::string> deflated(const std::string& data);

// A PNG file of the header whose image data is the given zlib stream (none:
// a header alone).
std::string pngFile(const PngHeader& header, const std::string& zlibData);

// The unpacked image data of a well-formed picture of the header: every row
// with its filter byte (none), in passes when interlaced, each sample of
// header.bitDepth bits from sample(x, y, channel).
std::string pngImageData(const PngHeader& header,
                         const std::function<unsigned(unsigned x, unsigned y, unsigned channel)>& sample);

// The same, all zeros.
std::string blankImageData(const PngHeader& header);

// The size of that data, without making it.
std::uint64_t imageDataBytes(const PngHeader& header);

// One chunk with its CRC, or with a wrong one.
std::string pngChunk(const std::string& type, const std::string& data, bool goodCrc = true);

// The file with the chunks put right before its first IDAT chunk.
std::string withChunksBeforeData(const std::string& file, const std::string& chunks);

} // namespace picturefiles
