#pragma once

#include "rendering/MeshInterface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// One glyph's quad in glyph pixels: the pen at the origin, the baseline at
// y = 0, y growing upward, the bitmap's top row at the top edge.
class GlyphMesh : public QuadMesh {
public:
    GlyphMesh(FT_GlyphSlot slot, bool antiAliased);
};
