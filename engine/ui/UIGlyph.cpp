/*
 * Builds and redraws one character element. The constructor holds the shader and passes the glyph
 * to setGlyph, which swaps the held mesh and sizes the element from the glyph's advance; render
 * and load keep that shader and the mesh's vertex attributes in step.
 */
#include "ui/UIGlyph.h"

#include "rendering/Glyph.h"
#include "rendering/GlyphMesh.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"

UIGlyph::UIGlyph(BulletWorld* world, Glyph* glyph, Shader* shader, wchar_t character)
    : NodeUI(world, false), character(character) {
    this->shader = shader;
    shader->incrementReferenceCount();
    setGlyph(glyph);
    boxSizing = 0;
}

void UIGlyph::setGlyph(Glyph* glyph) {
    // Null only on the constructor's call; a later call drops the old mesh's reference before
    // taking the new one.
    if (glyphMesh != nullptr) {
        uiElements->removeChild(glyphMesh);
        glyphMesh->decrementAndDelete();
    }
    glyphMesh = glyph->mesh;
    glyphMesh->incrementReferenceCount();
    uiElements->addChild(glyphMesh, false);
    // Whole pixels: the 26.6 advances are truncated. Horizontal text has no
    // vertical advance, so glyph elements are 0 high.
    setPixelWidth(static_cast<float>(glyph->advance.x / 64));
    // The advance is divided as an integer, then cast: for example, 650 in 26.6 units gives 10
    // pixels.
    setPixelHeight(static_cast<float>(glyph->advance.y / 64));
    glyphMesh->setUpVertexAttributes(shader);
}

void UIGlyph::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    Shader* previous = renderOptions->shader;
    applyShader(renderOptions);
    NodeUI::render(matrixStack, renderOptions);
    // Restored, so elements drawn after this one get the pass's shader.
    renderOptions->shader = previous;
}

void UIGlyph::load() {
    // Taken before the base load, so the attributes are set up again only when loading from an
    // unloaded state.
    const bool reload = !loaded;
    NodeUI::load();
    if (reload && glyphMesh != nullptr && shader != nullptr) {
        shader->load();
        glyphMesh->setUpVertexAttributes(shader);
    }
}
