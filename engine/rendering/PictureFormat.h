#pragma once

#include <cstddef>
#include <string>

namespace orva {

// The picture formats known by their first bytes: the four the engine reads
// and the others it names when it refuses them.
enum class PictureFormat {
    Png,
    Jpeg,
    Bmp,
    Tga,
    Gif,
    Psd,
    Hdr,
    Pic,
    Pnm,
    WebP,
    Tiff,
    Ico,
    Qoi,
    Jpeg2000,
    Exr,
    Dds,
    Heif,
    Unknown,
};

// The bytes needed to tell the formats apart.
constexpr std::size_t pictureHeadBytes = 32;

// The format of a file that begins with `head` (its first bytes, fewer when the
// file is shorter). TGA, which has no signature, is taken when no signature
// matches and the bytes make a TGA header.
PictureFormat identifyPicture(const unsigned char* head, std::size_t size);

// "PNG", "Softimage PIC", ...
const char* formatName(PictureFormat format);

} // namespace orva
