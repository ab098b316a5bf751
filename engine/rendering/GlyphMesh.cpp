/*
 * Shapes a plane mesh into one glyph's quad: its first four vertices move to the bitmap's corners,
 * and its filtering follows the anti-aliasing flag.
 */
#include "rendering/GlyphMesh.h"

#include "rendering/MeshFactory.h"

GlyphMesh::GlyphMesh(FT_GlyphSlot slot, bool antiAliased) : NodeResource(false), QuadMesh(false) {
    // The plane brings the colours, normals and texture coordinates.
    QuadMesh* plane = MeshFactory::getPlaneMesh(0.5f, 0.5f, false);
    insertVertices(plane);
    delete plane;

    const float left = static_cast<float>(slot->bitmap_left);
    const float top = static_cast<float>(slot->bitmap_top);
    const float w = static_cast<float>(slot->bitmap.width);
    const float h = static_cast<float>(slot->bitmap.rows);
    // The corners run clockwise from the top left: with left 1, top 10 and a 6 x 12 bitmap, they
    // are (1,10), (7,10), (7,-2) and (1,-2).
    const float corners[4][2] = {{left, top}, {left + w, top}, {left + w, top - h}, {left, top - h}};
    for (unsigned i = 0; i < 4; ++i) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
    }
    dirty = true;

    scaleModeMin = antiAliased ? GL_LINEAR : GL_NEAREST;
    scaleModeMag = scaleModeMin;
    wrapMode = GL_CLAMP;
}
