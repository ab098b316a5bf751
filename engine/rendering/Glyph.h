#pragma once

#include "core/NodeResource.h"

#include <cstdint>
#include <ft2build.h>
#include FT_FREETYPE_H

class GlyphMesh;
class GlyphTexture;

// FreeType's pen advance, in 26.6 fixed point.
struct GlyphAdvance {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// FreeType's glyph metrics, in 26.6 fixed point.
struct GlyphMetrics {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t horiBearingX = 0;
    std::int32_t horiBearingY = 0;
    std::int32_t horiAdvance = 0;
    std::int32_t vertBearingX = 0;
    std::int32_t vertBearingY = 0;
    std::int32_t vertAdvance = 0;
};

// One rendered character: what FreeType reported for it, its bitmap and its
// quad. Its font owns and deletes it; it deletes its own mesh and texture,
// whatever their counts.
class Glyph : public NodeResource {
public:
    GlyphMesh* mesh = nullptr;
    GlyphTexture* texture = nullptr;
    // Pixels from the baseline up to the bitmap's top row.
    std::int32_t top;
    // Pixels from the pen position to the bitmap's left column.
    std::int32_t left;
    GlyphAdvance advance;
    GlyphMetrics metrics;
    // Characters are 16-bit here: wider ones are cut to their low 16 bits.
    char16_t character;

    // Copies what it needs from the slot, which the next character overwrites.
    Glyph(FT_GlyphSlot slot, wchar_t c, bool antiAliased);
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;
    ~Glyph() override;

    void load() override;
    void unload() override;
};
