/*
 * Builds BMP and TGA files byte by byte from an RGBA picture, one file per entry of the bmpLayouts
 * and tgaLayouts tables, each paired with the picture a reader should decode from it. bmpFile and
 * tgaFile walk the source with at and reduce each pixel to the layout's stored form: a palette
 * index, packed bit fields or reordered bytes. Through put they append what that stored form reads
 * back as to the file's decoded picture, which blank sizes beforehand. Stored rows are gathered in
 * source order, reordered bottom-up or top-down, and the headers are put in front.
 */
#include "PictureFiles.h"

#include <array>
#include <cstdint>
#include <functional>

namespace picturefiles {

namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

// Each pixel is read as four bytes at (y * width + x) * 4, so the source must be packed RGBA.
// Widening y to size_t keeps the product from wrapping in unsigned. For example, x 3, y 2 and
// width 16 give offset 140.
Rgba at(const Picture& rgba, unsigned x, unsigned y) {
    const unsigned char* p = &rgba.pixels[(std::size_t{y} * rgba.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Appends the low `bytes` bytes of value, least significant first; 0x1234 with 2 bytes gives 0x34
// then 0x12.
void little(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
}

// A value of `bits` bits stretched to 8 by repeating its bits.
unsigned char widen(unsigned value, unsigned bits) {
    unsigned out = 0;
    // Copies of value go in at shifts 8 - bits, 8 - 2 * bits and so on, and the loop stops once a
    // copy would fall entirely below bit 0. For example, 5 at 3 bits: 101 << 5, then 101 << 2,
    // then 101 >> 1 gives 10110110, which is 182.
    for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits)) {
        out |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<unsigned char>(out & 0xffu);
}

unsigned grey(Rgba c) {
    // Integer mean of the three components, so it stays in 0..255.
    return (c.r + c.g + c.b) / 3u;
}

// A palette and how a colour is cut down to one of its entries.
struct Palette {
    std::vector<Rgba> colours;
    std::function<unsigned(Rgba)> index;
};

// 3 bits of red and green, 2 of blue.
Palette rgb332() {
    Palette palette;
    for (unsigned i = 0; i < 256; ++i) {
        // Index bits are rrrgggbb, and each field is widened to a full byte.
        palette.colours.push_back({widen(i >> 5, 3), widen((i >> 2) & 7u, 3), widen(i & 3u, 2), 255});
    }
    // Keeps the same top bits that built the entries, so colours[index] is the widened cut of c.
    // For example, (200, 100, 50) gives 6 << 5 | 3 << 2 | 0 = 204.
    palette.index = [](Rgba c) { return ((c.r >> 5u) << 5u) | ((c.g >> 5u) << 2u) | (c.b >> 6u); };
    return palette;
}

Palette greys16() {
    Palette palette;
    for (unsigned i = 0; i < 16; ++i) {
        // Multiplying by 17 spreads 0..15 evenly over 0..255, since 15 * 17 is 255.
        const auto level = static_cast<unsigned char>(i * 17);
        palette.colours.push_back({level, level, level, 255});
    }
    // Grey 200 gives index 12, which decodes as level 204.
    palette.index = [](Rgba c) { return grey(c) >> 4u; };
    return palette;
}

Palette blackAndWhite() {
    Palette palette;
    palette.colours = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    palette.index = [](Rgba c) { return grey(c) >= 128 ? 1u : 0u; };
    return palette;
}

// Width and height are copied, and pixels stays empty with room reserved for put to append into.
Picture blank(const Picture& rgba, unsigned channels) {
    Picture out{rgba.width, rgba.height, channels, {}};
    out.pixels.reserve(std::size_t{rgba.width} * rgba.height * channels);
    return out;
}

void put(Picture& out, Rgba c) {
    const unsigned char all[4] = {c.r, c.g, c.b, c.a};
    // Only the first out.channels of r, g, b, a are appended, so a 3-channel picture drops alpha.
    out.pixels.insert(out.pixels.end(), all, all + out.channels);
}

// --- BMP ---

struct BmpLayout {
    const char* name;
    unsigned bits;
    unsigned headerBytes; // 12, 40, 108 or 124
    unsigned compression; // 0 plain, 3 bit fields
    std::array<std::uint32_t, 4> masks; // red, green, blue, alpha (bit fields only)
    bool topDown;
};

const BmpLayout bmpLayouts[] = {
    {"mono", 1, 40, 0, {}, false},
    {"palette-16", 4, 40, 0, {}, false},
    {"palette-256", 8, 40, 0, {}, false},
    {"rgb-555", 16, 40, 0, {}, false},
    {"rgb-565", 16, 40, 3, {0xf800, 0x07e0, 0x001f, 0}, false},
    {"rgb-24", 24, 40, 0, {}, false},
    {"rgb-24-top-down", 24, 40, 0, {}, true},
    {"rgb-24-old-header", 24, 12, 0, {}, false},
    {"bgra-32", 32, 40, 0, {}, false},
    {"rgba-32-v4", 32, 108, 3, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, false},
    {"abgr-32-v5", 32, 124, 3, {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000}, true},
};

// Counts trailing zero bits, for example 5 for 0x07e0; a zero mask gives 0.
unsigned maskShift(std::uint32_t mask) {
    unsigned shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts set bits, for example 6 for 0x07e0.
unsigned maskBits(std::uint32_t mask) {
    unsigned bits = 0;
    for (; mask != 0; mask >>= 1) {
        bits += mask & 1u;
    }
    return bits;
}

// A colour in a pixel of masks, and what a reader makes of it again.
std::uint32_t packMasked(Rgba c, const std::array<std::uint32_t, 4>& masks, Rgba& back) {
    const unsigned char in[4] = {c.r, c.g, c.b, c.a};
    // Alpha starts at 255, so a layout without an alpha mask reads back opaque.
    unsigned char out[4] = {0, 0, 0, 255};
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned bits = maskBits(masks[i]);
        if (bits == 0) {
            continue;
        }
        // Keeps the top `bits` of the component and places them at the mask's lowest bit. For
        // example, 5-6-5 green 200: cut 50, stored at bit 5, read back as widen(50, 6) = 203.
        const unsigned cut = in[i] >> (8 - bits);
        value |= cut << maskShift(masks[i]);
        out[i] = widen(cut, bits);
    }
    back = {out[0], out[1], out[2], out[3]};
    return value;
}

PictureFile bmpFile(const Picture& rgba, const BmpLayout& layout) {
    // True for plain 32-bit layouts and for bit-field layouts with an alpha mask; every other
    // layout decodes to 3 channels.
    const bool alpha = layout.bits == 32 && (layout.compression == 0 || layout.masks[3] != 0);
    PictureFile file{std::string(layout.name) + ".bmp", {}, blank(rgba, alpha ? 4 : 3)};
    // 1-bit layouts use black and white, 4-bit use 16 greys, and the rest use rgb332, which is
    // consulted only when mapped.
    Palette palette = layout.bits == 1 ? blackAndWhite() : layout.bits == 4 ? greys16() : rgb332();
    std::array<std::uint32_t, 4> masks = layout.masks;
    // Plain 16-bit means 5-5-5 with the top bit unused, so these masks drive packMasked even
    // though the header stores none.
    if (layout.compression == 0 && layout.bits == 16) {
        masks = {0x7c00, 0x03e0, 0x001f, 0};
    }
    const bool mapped = layout.bits <= 8;
    const bool old = layout.headerBytes == 12;

    std::string info;
    little(info, layout.headerBytes, 4);
    // Top-down files store the height negated in two's complement; 16 becomes 0xFFFFFFF0.
    const std::uint32_t height = layout.topDown ? 0u - rgba.height : rgba.height;
    // The 12-byte header has 16-bit width and height and no compression or later fields.
    little(info, rgba.width, old ? 2 : 4);
    little(info, height, old ? 2 : 4);
    little(info, 1, 2);
    little(info, layout.bits, 2);
    if (!old) {
        little(info, layout.compression, 4);
        info += std::string(20, '\0'); // data size, resolution, colours used and important
        // The 108 and 124-byte headers carry four masks and a colour-space tag at bytes 40 to 59.
        // The rest is zero-filled up to headerBytes.
        if (layout.headerBytes >= 108) {
            for (std::uint32_t mask : layout.masks) {
                little(info, mask, 4);
            }
            little(info, 0x73524742, 4); // "sRGB"
            info.resize(layout.headerBytes, '\0');
        } else if (layout.compression == 3) {
            for (int i = 0; i < 3; ++i) {
                little(info, layout.masks[i], 4);
            }
        }
    }
    if (mapped) {
        // A palette of 2^bits entries, each stored as blue, green, red and a zero byte.
        for (std::size_t i = 0; i < (std::size_t{1} << layout.bits); ++i) {
            const Rgba c = palette.colours[i];
            info += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), '\0'};
        }
    }

    std::string rows;
    std::vector<std::string> stored(rgba.height);
    for (unsigned y = 0; y < rgba.height; ++y) {
        std::string& row = stored[y];
        unsigned bitsUsed = 0;
        unsigned pending = 0;
        for (unsigned x = 0; x < rgba.width; ++x) {
            const Rgba c = at(rgba, x, y);
            Rgba back = c;
            if (mapped) {
                const unsigned index = palette.index(c);
                back = palette.colours[index];
                // Indices are packed most significant first; at 4 bits the first pixel of a pair
                // fills the high nibble.
                pending = (pending << layout.bits) | index;
                bitsUsed += layout.bits;
                if (bitsUsed == 8) {
                    row.push_back(static_cast<char>(pending));
                    pending = bitsUsed = 0;
                }
            } else if (layout.bits == 24 || (layout.bits == 32 && layout.compression == 0)) {
                // Plain 24 and 32-bit pixels are stored blue, green, red, then alpha for 32-bit.
                row += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
                if (layout.bits == 32) {
                    row.push_back(static_cast<char>(c.a));
                }
                back.a = layout.bits == 32 ? c.a : 255;
            } else {
                // Bit-field layouts and plain 16-bit are written as 2 or 4 little-endian bytes.
                little(row, packMasked(c, masks, back), static_cast<int>(layout.bits / 8));
            }
            put(file.decoded, back);
        }
        if (bitsUsed > 0) {
            // A partial last byte is left-aligned; 3 pixels at 1 bit shift the pending bits left
            // by 5.
            row.push_back(static_cast<char>(pending << (8 - bitsUsed)));
        }
        // Rows are padded to a multiple of 4 bytes, so 3 pixels at 24 bits grow from 9 to 12
        // bytes.
        row.resize((row.size() + 3) / 4 * 4, '\0');
    }
    for (unsigned i = 0; i < rgba.height; ++i) {
        // Bottom-up files store the last source row first.
        rows += stored[layout.topDown ? i : rgba.height - 1 - i];
    }
    // A reader takes an alpha channel that is nothing but zeros for one left unused.
    if (file.decoded.channels == 4) {
        bool unused = true;
        for (std::size_t i = 3; i < file.decoded.pixels.size(); i += 4) {
            unused = unused && file.decoded.pixels[i] == 0;
        }
        for (std::size_t i = 3; unused && i < file.decoded.pixels.size(); i += 4) {
            file.decoded.pixels[i] = 255;
        }
    }

    // Pixel data begins after the 14-byte file header and info, which already includes the
    // palette.
    const std::uint32_t pixelsAt = static_cast<std::uint32_t>(14 + info.size());
    file.bytes = "BM";
    little(file.bytes, static_cast<std::uint32_t>(pixelsAt + rows.size()), 4);
    // Reserved field.
    little(file.bytes, 0, 4);
    little(file.bytes, pixelsAt, 4);
    file.bytes += info + rows;
    return file;
}

// --- TGA ---

enum class TgaKind { TrueColour, Grey, Mapped };

struct TgaLayout {
    const char* name;
    TgaKind kind;
    unsigned bits;     // of a pixel (an index, when mapped)
    unsigned mapBits;  // of a colour-map entry
    bool runLength;
    bool topDown;
    const char* identifier;
};

const TgaLayout tgaLayouts[] = {
    {"rgb-24", TgaKind::TrueColour, 24, 0, false, false, ""},
    {"rgba-32-top-down", TgaKind::TrueColour, 32, 0, false, true, ""},
    {"rle-rgb-24", TgaKind::TrueColour, 24, 0, true, false, ""},
    {"rle-rgba-32-named", TgaKind::TrueColour, 32, 0, true, true, "a seed"},
    {"rgb-16", TgaKind::TrueColour, 16, 0, false, false, ""},
    {"rle-rgb-16", TgaKind::TrueColour, 16, 0, true, true, ""},
    {"grey-8", TgaKind::Grey, 8, 0, false, false, ""},
    {"rle-grey-8", TgaKind::Grey, 8, 0, true, false, ""},
    {"grey-alpha-16", TgaKind::Grey, 16, 0, false, true, ""},
    {"mapped-24", TgaKind::Mapped, 8, 24, false, false, ""},
    {"rle-mapped-32", TgaKind::Mapped, 8, 32, true, true, ""},
    {"mapped-16-named", TgaKind::Mapped, 8, 16, false, false, "map"},
};

// What a 16-bit TGA colour (5 bits each, alpha bit unused) reads back as.
std::string tga16(Rgba c, Rgba& back) {
    // Only the top 5 bits of each component are kept, and read back as v * 255 / 31. For example,
    // red 200 becomes 25 and reads back as 205.
    const unsigned r = c.r >> 3u;
    const unsigned g = c.g >> 3u;
    const unsigned b = c.b >> 3u;
    back = {static_cast<unsigned char>(r * 255 / 31), static_cast<unsigned char>(g * 255 / 31),
            static_cast<unsigned char>(b * 255 / 31), 255};
    std::string out;
    // Stored as 0rrrrrgggggbbbbb in little-endian order.
    little(out, (r << 10) | (g << 5) | b, 2);
    return out;
}

// A colour as a TGA stores it, and what it reads back as.
std::string tgaColour(Rgba c, unsigned bits, Rgba& back) {
    // Alpha comes from the source only at 32 bits; otherwise it reads back as 255.
    back = {c.r, c.g, c.b, bits == 32 ? c.a : static_cast<unsigned char>(255)};
    if (bits == 16) {
        return tga16(c, back);
    }
    std::string out = {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
    if (bits == 32) {
        out.push_back(static_cast<char>(c.a));
    }
    return out;
}

// Packets of at most 128 pixels: a run of one pixel repeated, or pixels as they are.
std::string runLengthCoded(const std::vector<std::string>& pixels) {
    std::string out;
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        // A run counts identical stored pixels, up to 128, and is written as 0x80 | (run - 1)
        // followed by one copy. Packets can cross row ends because pixels holds every row in one
        // sequence.
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) {
            ++run;
        }
        if (run > 1) {
            out.push_back(static_cast<char>(0x80 | (run - 1)));
            out += pixels[i];
            i += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet grows while the next pixel differs from the one after it, so it stops where
        // a run could start. A B C C gives a raw packet A B, then a run of two C.
        while (i + raw < pixels.size() && raw < 128 &&
               (i + raw + 1 >= pixels.size() || pixels[i + raw] != pixels[i + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<char>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) {
            out += pixels[i + k];
        }
        i += raw;
    }
    return out;
}

PictureFile tgaFile(const Picture& rgba, const TgaLayout& layout) {
    const bool mapped = layout.kind == TgaKind::Mapped;
    const unsigned colourBits = mapped ? layout.mapBits : layout.bits;
    // Grey uses 1 or 2 channels by depth; otherwise 4 when the colour, or a mapped entry, has 32
    // bits, else 3.
    const unsigned channels = layout.kind == TgaKind::Grey ? layout.bits / 8 : colourBits == 32 ? 4 : 3;
    PictureFile file{std::string(layout.name) + ".tga", {}, blank(rgba, channels)};
    const Palette palette = rgb332();

    std::string map;
    std::vector<Rgba> mapBack(256);
    // All 256 map entries are stored at mapBits, and mapBack keeps what each reads back as, so a
    // 16-bit map loses precision.
    if (mapped) {
        for (unsigned i = 0; i < 256; ++i) {
            map += tgaColour(palette.colours[i], layout.mapBits, mapBack[i]);
        }
    }
    // Each pixel as stored and as read back; the rows are stored last first
    // unless the picture is top-down.
    std::vector<std::string> stored;
    for (unsigned y = 0; y < rgba.height; ++y) {
        for (unsigned x = 0; x < rgba.width; ++x) {
            const Rgba c = at(rgba, x, y);
            Rgba back = c;
            if (mapped) {
                const unsigned index = palette.index(c);
                stored.emplace_back(1, static_cast<char>(index));
                back = mapBack[index];
            } else if (layout.kind == TgaKind::Grey) {
                const auto level = static_cast<unsigned char>(grey(c));
                stored.emplace_back(1, static_cast<char>(level));
                if (layout.bits == 16) {
                    stored.back().push_back(static_cast<char>(c.a));
                }
                // The second component carries alpha for grey and alpha; a 1-channel picture keeps
                // only the level.
                back = {level, c.a, 0, 0};
            } else {
                stored.push_back(tgaColour(c, layout.bits, back));
            }
            put(file.decoded, back);
        }
    }
    std::vector<std::string> pixels;
    for (unsigned i = 0; i < rgba.height; ++i) {
        // stored is in source order, and this picks whole rows in file order.
        const unsigned y = layout.topDown ? i : rgba.height - 1 - i;
        pixels.insert(pixels.end(), stored.begin() + y * rgba.width, stored.begin() + (y + 1) * rgba.width);
    }

    // Gives 1 mapped, 2 true colour or 3 grey, plus 8 when run-length coded.
    const unsigned type = (mapped ? 1 : layout.kind == TgaKind::Grey ? 3 : 2) + (layout.runLength ? 8 : 0);
    const std::string identifier = layout.identifier;
    std::string& out = file.bytes;
    out.push_back(static_cast<char>(identifier.size()));
    out.push_back(static_cast<char>(mapped ? 1 : 0));
    out.push_back(static_cast<char>(type));
    little(out, 0, 2);                   // first map entry
    little(out, mapped ? 256 : 0, 2);    // map entries
    out.push_back(static_cast<char>(mapped ? layout.mapBits : 0));
    little(out, 0, 4);                   // origin
    little(out, rgba.width, 2);
    little(out, rgba.height, 2);
    out.push_back(static_cast<char>(layout.bits));
    // The low bits of the descriptor give alpha bits, 8 for 32-bit colour and for grey and alpha.
    // 0x20 marks top-down, and 16-bit colour declares none for its unused bit.
    const unsigned alphaBits = layout.bits == 32 || (layout.kind == TgaKind::Grey && layout.bits == 16) ? 8 : 0;
    out.push_back(static_cast<char>((layout.topDown ? 0x20 : 0) | alphaBits));
    // The identifier follows the 18-byte header, and the colour map follows the identifier.
    out += identifier + map;
    if (layout.runLength) {
        out += runLengthCoded(pixels);
    } else {
        for (const std::string& pixel : pixels) {
            out += pixel;
        }
    }
    return file;
}

} // namespace

std::vector<PictureFile> bmpFiles(const Picture& rgba) {
    std::vector<PictureFile> files;
    // One file per table entry, in table order.
    for (const BmpLayout& layout : bmpLayouts) {
        files.push_back(bmpFile(rgba, layout));
    }
    return files;
}

std::vector<PictureFile> tgaFiles(const Picture& rgba) {
    std::vector<PictureFile> files;
    for (const TgaLayout& layout : tgaLayouts) {
        files.push_back(tgaFile(rgba, layout));
    }
    return files;
}

} // namespace picturefiles
