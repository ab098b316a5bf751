#include "rendering/GlyphTexture.h"

#include "rendering/DrawState.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Grey rows already hold one byte of coverage per pixel.
void copyGreyRow(const unsigned char* source, unsigned char* target, unsigned width) {
    std::memcpy(target, source, width);
}

// One bit per pixel, leftmost pixel in the high bit: each becomes 0 or full coverage.
void expandMonoRow(const unsigned char* source, unsigned char* target, unsigned width) {
    for (unsigned x = 0; x < width; ++x) {
        target[x] = (source[x / 8] & (0x80u >> (x % 8))) != 0 ? 255 : 0;
    }
}

} // namespace

GlyphTexture::GlyphTexture(const FT_Bitmap& bitmap) : NodeResource(false), Texture("", true, false, true) {
    // Bitmap-only fonts render one bit per pixel. Any other layout (2- or 4-bit
    // grey, LCD, colour) would be misread, so it counts as an empty bitmap.
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool readable = (grey || mono) && bitmap.buffer != nullptr;
    setSize(readable ? bitmap.width : 0, readable ? bitmap.rows : 0, 1);
    data = static_cast<unsigned char*>(std::malloc(numBytes));
    if (data == nullptr && numBytes > 0) {
        throw std::bad_alloc();
    }
    // Rows are read one by one at FreeType's pitch, which may pad rows or run
    // bottom-up; ours are tight and top-down.
    const unsigned char* top = bitmap.buffer;
    if (bitmap.pitch < 0 && height > 0) {
        top -= static_cast<std::ptrdiff_t>(bitmap.pitch) * (height - 1);
    }
    const auto copyRow = mono ? expandMonoRow : copyGreyRow;
    for (unsigned row = 0; row < height; ++row) {
        copyRow(top + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, data + static_cast<std::size_t>(row) * width,
                width);
    }
}

void GlyphTexture::load() {
    if (loaded) {
        return;
    }
    // Glyph rows are rarely a multiple of four bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RED,
                 GL_UNSIGNED_BYTE, data);
    glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    DrawState::reset();
    NodeLoadable::load();
}
