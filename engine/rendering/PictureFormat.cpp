/*
 * Identifies a picture file from its first bytes. identifyPicture takes the first signature in
 * table order that matches, then checks the RIFF, ISO media and netpbm layouts, and only then
 * tests for a TGA header. formatName gives the readable name used in messages.
 */
#include "rendering/PictureFormat.h"

#include <cstring>

namespace orva {

namespace {

// One fixed byte string expected at offset from the file's start; length counts its bytes, zeros
// included.
struct Signature {
    PictureFormat format;
    std::size_t offset;
    const char* bytes;
    std::size_t length;
};

// sizeof(text) - 1 is the literal's length without its closing NUL, so "II*\0" still compares four
// bytes where strlen would stop at the zero.
#define SIGNATURE(format, offset, text) {PictureFormat::format, offset, text, sizeof(text) - 1}
const Signature signatures[] = {
    SIGNATURE(Png, 0, "\x89PNG\r\n\x1a\n"),
    // Whatever follows: libjpeg passes over bytes before the next marker.
    SIGNATURE(Jpeg, 0, "\xff\xd8"),
    SIGNATURE(Bmp, 0, "BM"),
    SIGNATURE(Gif, 0, "GIF87a"),
    SIGNATURE(Gif, 0, "GIF89a"),
    SIGNATURE(Psd, 0, "8BPS"),
    SIGNATURE(Hdr, 0, "#?RADIANCE"),
    SIGNATURE(Hdr, 0, "#?RGBE"),
    SIGNATURE(Pic, 0, "\x53\x80\xf6\x34"),
    SIGNATURE(Tiff, 0, "II*\0"),
    SIGNATURE(Tiff, 0, "MM\0*"),
    // Not the cursor's 00 00 02 00: an uncompressed TGA begins so.
    SIGNATURE(Ico, 0, "\0\0\1\0"),
    SIGNATURE(Qoi, 0, "qoif"),
    SIGNATURE(Jpeg2000, 0, "\0\0\0\x0cjP  \r\n\x87\n"),
    SIGNATURE(Jpeg2000, 0, "\xff\x4f\xff\x51"),
    SIGNATURE(Exr, 0, "\x76\x2f\x31\x01"),
    SIGNATURE(Dds, 0, "DDS "),
};
#undef SIGNATURE

// The size test comes first so memcmp never reads past the bytes given; a head shorter than offset
// plus length never matches.
bool matches(const Signature& signature, const unsigned char* head, std::size_t size) {
    return size >= signature.offset + signature.length &&
           std::memcmp(head + signature.offset, signature.bytes, signature.length) == 0;
}

// A RIFF container holding a WebP picture.
bool isWebP(const unsigned char* head, std::size_t size) {
    // Bytes 4 to 7, the RIFF size, are not looked at.
    return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

// An ISO media file of a still-picture brand (a video has others).
bool isHeif(const unsigned char* head, std::size_t size) {
    // The box size in bytes 0 to 3 is not checked; twelve bytes cover the ftyp tag and the brand
    // after it.
    if (size < 12 || std::memcmp(head + 4, "ftyp", 4) != 0) {
        return false;
    }
    for (const char* brand : {"heic", "heix", "mif1", "msf1", "avif", "avis"}) {
        if (std::memcmp(head + 8, brand, 4) == 0) {
            return true;
        }
    }
    return false;
}

// P1 to P7, then white space: the netpbm family.
bool isPnm(const unsigned char* head, std::size_t size) {
    // For example "P6\n" passes, while "P8 " or "P6#" fails.
    return size >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
           (head[2] == ' ' || head[2] == '\t' || head[2] == '\n' || head[2] == '\r');
}

unsigned littleEndian16(const unsigned char* bytes) {
    // Low byte first: bytes 0x20, 0x03 give 0x0320, 800.
    return bytes[0] | (bytes[1] << 8u);
}

// The 18-byte TGA header of a picture kind the TGA reader takes: a colour map
// only with colour-mapped pictures, a known picture type, a size and a pixel width.
bool isTga(const unsigned char* head, std::size_t size) {
    if (size < 18) {
        return false;
    }
    const unsigned colourMapType = head[1];
    const unsigned type = head[2];
    const unsigned mapBits = head[7];
    const unsigned pixelBits = head[16];
    // A colour map is accepted only with a colour-mapped type, a listed entry width and 8- or
    // 16-bit indices.
    if (colourMapType == 1) {
        const bool mapped = type == 1 || type == 9;
        const bool entryBits = mapBits == 8 || mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32;
        if (!mapped || !entryBits || (pixelBits != 8 && pixelBits != 16)) {
            return false;
        }
    } else if (colourMapType != 0 || (type != 2 && type != 3 && type != 10 && type != 11)) {
        return false;
    }
    const bool bits = pixelBits == 8 || pixelBits == 15 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32;
    // A zero width or height, read little-endian at 12 and 14, rejects the header.
    return bits && littleEndian16(head + 12) > 0 && littleEndian16(head + 14) > 0;
}

} // namespace

// An empty head fails every check and gives Unknown; a TGA whose first bytes match a signature is
// reported as that format.
PictureFormat identifyPicture(const unsigned char* head, std::size_t size) {
    for (const Signature& signature : signatures) {
        if (matches(signature, head, size)) {
            return signature.format;
        }
    }
    if (isWebP(head, size)) {
        return PictureFormat::WebP;
    }
    if (isHeif(head, size)) {
        return PictureFormat::Heif;
    }
    if (isPnm(head, size)) {
        return PictureFormat::Pnm;
    }
    return isTga(head, size) ? PictureFormat::Tga : PictureFormat::Unknown;
}

const char* formatName(PictureFormat format) {
    // Unknown, and any value outside the enum, leave the switch and get "unknown".
    switch (format) {
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Tga:
        return "TGA";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Psd:
        return "Photoshop (PSD)";
    case PictureFormat::Hdr:
        return "Radiance HDR";
    case PictureFormat::Pic:
        return "Softimage PIC";
    case PictureFormat::Pnm:
        return "netpbm (PBM, PGM, PPM or PAM)";
    case PictureFormat::WebP:
        return "WebP";
    case PictureFormat::Tiff:
        return "TIFF";
    case PictureFormat::Ico:
        return "Windows icon (ICO)";
    case PictureFormat::Qoi:
        return "QOI";
    case PictureFormat::Jpeg2000:
        return "JPEG 2000";
    case PictureFormat::Exr:
        return "OpenEXR";
    case PictureFormat::Dds:
        return "DirectDraw surface (DDS)";
    case PictureFormat::Heif:
        return "HEIF or AVIF";
    case PictureFormat::Unknown:
        break;
    }
    return "unknown";
}

} // namespace orva
