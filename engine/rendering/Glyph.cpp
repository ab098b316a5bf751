/*
 * Copies one character's offsets, advance and metrics out of FreeType's glyph slot, then builds a
 * texture from its bitmap and a quad mesh that holds that texture. load and unload reach the
 * texture before the mesh, and the destructor deletes the mesh first.
 */
#include "rendering/Glyph.h"

#include "rendering/GlyphMesh.h"
#include "rendering/GlyphTexture.h"

#include <memory>

Glyph::Glyph(FT_GlyphSlot slot, wchar_t c, bool antiAliased)
    : NodeResource(false),
      top(slot->bitmap_top),
      left(slot->bitmap_left),
      character(static_cast<char16_t>(c)) {
    advance.x = static_cast<std::int32_t>(slot->advance.x);
    advance.y = static_cast<std::int32_t>(slot->advance.y);

    const FT_Glyph_Metrics& m = slot->metrics;
    metrics.width = static_cast<std::int32_t>(m.width);
    metrics.height = static_cast<std::int32_t>(m.height);
    metrics.horiBearingX = static_cast<std::int32_t>(m.horiBearingX);
    metrics.horiBearingY = static_cast<std::int32_t>(m.horiBearingY);
    metrics.horiAdvance = static_cast<std::int32_t>(m.horiAdvance);
    metrics.vertBearingX = static_cast<std::int32_t>(m.vertBearingX);
    metrics.vertBearingY = static_cast<std::int32_t>(m.vertBearingY);
    metrics.vertAdvance = static_cast<std::int32_t>(m.vertAdvance);

    // Owned here until both exist, so a failure half-way leaks neither.
    auto newTexture = std::make_unique<GlyphTexture>(slot->bitmap);
    auto newMesh = std::make_unique<GlyphMesh>(slot, antiAliased);
    newMesh->pushTexture(newTexture.get());
    texture = newTexture.release();
    mesh = newMesh.release();
}

Glyph::~Glyph() {
    // The mesh drops its reference first; neither is auto-release, so both go here.
    delete mesh;
    delete texture;
}

void Glyph::load() {
    // A repeated call does nothing, so Font::getGlyphForChar can call load on every request for a
    // cached glyph without uploading it again.
    if (loaded) {
        return;
    }
    texture->load();
    mesh->load();
    NodeLoadable::load();
}

void Glyph::unload() {
    if (!loaded) {
        return;
    }
    texture->unload();
    mesh->unload();
    NodeLoadable::unload();
}
