/*
 * Builds BMP and TGA headers as byte strings, writing each multi-byte field through
 * putLittleEndian, which appends the low byte first. Neither header is followed by any pixel data.
 */
#include "BmpTgaHeader.h"

namespace {

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    // Appends the lowest `bytes` bytes of value, least significant first: 54 written with 4 bytes
    // gives 0x36, 0, 0, 0.
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
}

} // namespace

std::string bmpHeader(std::uint32_t width, std::uint32_t height) {
    std::string file = "BM";
    putLittleEndian(file, 54, 4); // file size, as far as it goes
    putLittleEndian(file, 0, 4);
    putLittleEndian(file, 54, 4); // pixels start
    putLittleEndian(file, 40, 4); // info header
    putLittleEndian(file, width, 4);
    putLittleEndian(file, height, 4);
    putLittleEndian(file, 1, 2);  // planes
    putLittleEndian(file, 24, 2); // bits per pixel
    putLittleEndian(file, 0, 4);  // no compression
    // The 20 zero bytes fill the 40-byte info header's remaining fields: 14 file-header bytes plus
    // 20 written fields plus these 20 make 54.
    file += std::string(20, '\0');
    return file;
}

std::string tgaHeader(unsigned width, unsigned height, unsigned bits, bool runLength) {
    // Byte 2 is the image type, 10 when run-length coded and 2 otherwise. Bytes 0 and 1 stay zero.
    std::string file = {'\0', '\0', static_cast<char>(runLength ? 10 : 2)};
    // Nine zero bytes bring the string to 12, so width lands at bytes 12–13 and height at 14–15.
    file += std::string(9, '\0');
    putLittleEndian(file, width, 2);
    putLittleEndian(file, height, 2);
    // Pixel depth and a zero last byte complete the 18 bytes. Bits is cut to one byte.
    file += {static_cast<char>(bits), '\0'};
    return file;
}
