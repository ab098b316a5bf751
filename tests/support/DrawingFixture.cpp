/*
 * A GL test fixture that sets default texture filtering to nearest and holds one reference to each
 * shader a test keeps. At teardown it unbinds the program before releasing them. texturedShader
 * builds an unreferenced textured shader for tests to keep.
 */
#include "DrawingFixture.h"

#include "core/Configuration.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

void DrawingFixture::SetUp() {
    GLContextTest::SetUp();
    // Unread, the configured filters are 0, which GL refuses.
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_NEAREST;
}

void DrawingFixture::TearDown() {
    // Unbound first, so the programs go at once instead of being marked for later.
    glUseProgram(0);
    // Each keep() added one reference, so each entry releases one. A shader kept twice is released
    // twice.
    for (ComponentShaderBase* shader : kept) {
        shader->decrementAndDelete();
    }
    GLContextTest::TearDown();
}

ComponentShaderBase* DrawingFixture::keep(ComponentShaderBase* shader) {
    // Taking the reference here lets texturedShader's result, which has none yet, live until
    // TearDown.
    shader->incrementReferenceCount();
    kept.push_back(shader);
    return shader;
}

ComponentShaderBase* texturedShader() {
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->compileShader();
    return shader;
}

void DrawingFixture::expectPixel(int x, int y, const Rgb& colour, int tolerance) const {
    const auto actual = pixel(x, y);
    for (int i = 0; i < 3; ++i) {
        // Channels are compared separately, so a failure names the channel. With tolerance 0 each
        // must match exactly.
        EXPECT_NEAR(actual[i], colour[i], tolerance) << "pixel " << x << ", " << y << " channel " << i;
    }
}
