/*
 * Shared fixture for the interface tests. SetUp resets the mouse singleton and sets a 60 frames
 * per second step. startText starts FreeType and a reference-counted white text shader on first
 * use. fixedAdvanceFont builds fonts over the test face that the fixture owns. TearDown frees the
 * fonts, the shader and the shared element resources, then FreeType, and only then the base
 * fixture's GL context.
 */
#include "UITest.h"

#include "core/MatrixStack.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Transform.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentText.h"
#include "ui/NodeUI.h"

#include <glm/vec2.hpp>

const std::string uiTestFontPath = TOWER_SOURCE_DIR "/assets/engine basics/OpenSans-Regular.ttf";

void UITest::SetUp() {
    DrawingFixture::SetUp();
    Mouse& mouse = Mouse::getInstance();
    // The mouse is a singleton that lives across tests, so its buttons and position are reset
    // here.
    mouse.reset();
    mouse.mouseX = mouse.mouseY = 0.0;
    step.deltaTime = 1.0 / 60.0;
}

void UITest::TearDown() {
    // Fonts are freed before FT_Done_FreeType, since they were built on that library.
    for (Font* font : fonts) {
        delete font;
    }
    if (textShader != nullptr) {
        // Balances the incrementReferenceCount in startText.
        textShader->decrementAndDelete();
    }
    NodeUI::releaseSharedResources();
    Transform::releaseIndicator();
    // Only done when startText brought FreeType up; the global is nulled so a later test starts it
    // again.
    if (freeTypeStarted) {
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
    }
    DrawingFixture::TearDown();
}

void UITest::startText() {
    if (!freeTypeStarted) {
        // If this assertion fails, the function returns with freeTypeStarted still false, so
        // TearDown does not call FT_Done_FreeType.
        ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
        freeTypeStarted = true;
    }
    if (textShader == nullptr) {
        textShader = new ComponentShaderText(true);
        textShader->textComponent->textColor = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
        textShader->incrementReferenceCount();
    }
}

void UITest::fixedGlyph(Font* font, wchar_t c, int advance) {
    if (Glyph* glyph = font->getGlyphForChar(c)) {
        // Advances are stored in 26.6 fixed point, so 10 pixels becomes 640; characters without a
        // glyph are skipped.
        glyph->advance.x = advance * 64;
    }
}

Font* UITest::fixedAdvanceFont(int advance) {
    startText();
    auto* font = new Font(uiTestFontPath, 20.0f, Font::Pixels, false);
    fonts.push_back(font);
    for (wchar_t c = 0; c < 128; ++c) {
        fixedGlyph(font, c, advance);
    }
    return font;
}

void UITest::drawUI(NodeUI* root) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderUI(root);
}

void UITest::renderUI(NodeUI* root) {
    // Spans 0 to width and 0 to height, one unit per pixel with the origin at the bottom left.
    OrthographicCamera camera(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    MatrixStack stack;
    RenderOptions options;
    options.viewPortWidth = width;
    options.viewPortHeight = height;
    stack.setProjectionMatrix(camera.getProjectionMatrix(glm::vec2(width, height)));
    stack.setViewMatrix(camera.getViewMatrix());
    root->render(&stack, &options);
}
