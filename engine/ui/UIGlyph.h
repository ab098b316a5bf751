#pragma once

#include "rendering/NodeShadable.h"
#include "ui/NodeUI.h"

class Glyph;
class GlyphMesh;
class Shader;

// One character of a text label: an element as wide as the glyph's advance
// that draws the font's glyph mesh with the label's text shader. It is 0 high,
// so its own background covers nothing.
class UIGlyph : public NodeUI, public NodeShadable {
public:
    wchar_t character;
    // The current glyph's mesh, one reference held; it lies in uiElements.
    GlyphMesh* glyphMesh = nullptr;

    // Mouse picking is off; shader is held with one reference.
    UIGlyph(BulletWorld* world, Glyph* glyph, Shader* shader, wchar_t character);

    // Shows another glyph: swaps the mesh and takes the glyph's advance as size.
    void setGlyph(Glyph* glyph);

    // Draws with the element's shader unless the pass overrides it.
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    // As a MeshEntity loads: the glyph mesh, then the shader, then the mesh's
    // vertex attributes for that shader, which a reloaded mesh has lost.
    void load() override;
};
