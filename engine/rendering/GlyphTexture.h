#pragma once

#include "rendering/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// One glyph's coverage bitmap as a single-channel texture, one byte a pixel,
// top row first. It keeps its pixels, so a reload uploads them again.
class GlyphTexture : public Texture {
public:
    // Throws std::bad_alloc when there is no memory for the pixels.
    explicit GlyphTexture(const FT_Bitmap& bitmap);

    void load() override;
};
