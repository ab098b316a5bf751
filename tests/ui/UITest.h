#pragma once

#include "DrawingFixture.h"

#include "core/Step.h"

#include <string>
#include <vector>

// A size below 0: the element takes it from its contents.
constexpr float automatic = -1.0f;

class ComponentShaderText;
class Font;
class NodeUI;
class RenderOptions;
class MatrixStack;

// A GL context for user-interface elements. The elements' shared shader and
// collider mesh, the transform indicator and FreeType (when a test started it)
// are released before the context goes.
class UITest : public DrawingFixture {
protected:
    Step step;

    void SetUp() override;
    void TearDown() override;

    // FreeType up as start-up brings it, and a text shader drawing white.
    void startText();
    // A font over a real face whose every glyph of the characters below 128,
    // and of any character asked for with fixedGlyph, advances exactly
    // `advance` pixels; owned by the fixture.
    Font* fixedAdvanceFont(int advance);
    // Gives c the fixed advance in font.
    static void fixedGlyph(Font* font, wchar_t c, int advance);
    ComponentShaderText* textShader = nullptr;

    // Draws the element as a scene would: blending on, depth off, the window's
    // viewport and a camera showing one unit per pixel from the bottom left.
    void drawUI(NodeUI* root);
    // Renders the elements through a window-sized orthographic camera, leaving the GL state as it is.
    void renderUI(NodeUI* root);

private:
    bool freeTypeStarted = false;
    std::vector<Font*> fonts;
};

// The path of the face the fixed-advance fonts are built on.
extern const std::string uiTestFontPath;
