#include "CubeField.h"
#include "DrawingFixture.h"
#include "GLCallCounter.h"
#include "PixelTexture.h"

#include "core/MatrixStack.h"
#include "core/NodeChild.h"
#include "core/NodeRenderable.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/DrawState.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The draw path makes a GL call only when it changes something. These tests keep
// it so: a count of the calls a mesh costs, and frames that must come out the
// same whether the path relies on what it bound before or binds everything anew.

namespace {

class DrawPathTest : public DrawingFixture {
protected:
    MatrixStack stack;
    RenderOptions options;

    void SetUp() override {
        DrawingFixture::SetUp();
        options.viewPortWidth = width;
        options.viewPortHeight = height;
    }

    // The GL calls of one frame of the scene.
    std::uint64_t countedFrame(Scene& scene, std::string& calls) {
        GLCallCounter::begin();
        scene.render(&stack, &options);
        GLCallCounter::end();
        std::ostringstream text;
        for (const auto& [name, count] : GLCallCounter::calls()) {
            text << name << " " << count << "; ";
        }
        calls = text.str();
        return GLCallCounter::total();
    }
};

// Forgets everything the draw path bound, as code outside it must after binding
// things of its own: the draws that follow bind everything again.
class ForgetDrawState : public virtual NodeRenderable, public virtual NodeChild {
public:
    void render(MatrixStack*, RenderOptions*) override { DrawState::reset(); }
};

ComponentShaderBase* shaderOf(bool depthOffset, bool tintAndAlpha) {
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ShaderComponentMVP(shader));
    if (depthOffset) {
        shader->components.push_back(new ShaderComponentDepthOffset(shader));
    }
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    if (tintAndAlpha) {
        shader->components.push_back(new ShaderComponentTint(shader, 0.1f, 0.0f, 0.2f));
        shader->components.push_back(new ShaderComponentAlpha(shader, 0.75f));
    }
    shader->compileShader();
    return shader;
}

} // namespace

// A field of identical cubes: one shader, one texture, a mesh each. Beyond the
// frame's own calls a cube costs its vertex array, its matrix and its draw.
TEST_F(DrawPathTest, IdenticalMeshesCostAFewGLCallsEach) {
    constexpr int cubes = 40;
    CubeField field(nullptr, cubes, 1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        field.render(&stack, &options);
    }
    // The frame's own calls (its first program, texture and filters included)
    // are the same with all cubes and with half of them.
    std::string callsAll;
    std::string callsHalf;
    const std::uint64_t all = countedFrame(field, callsAll);
    for (std::size_t i = cubes / 2; i < field.cubes->children.size(); ++i) {
        field.cubes->children[i]->asNodeRenderable->setVisible(false);
    }
    const std::uint64_t half = countedFrame(field, callsHalf);
    EXPECT_LE(all - half, 3u * (cubes / 2)) << "all cubes: " << callsAll << "\nhalf of them: " << callsHalf;
}

// Several shaders and textures, a texture drawn with different filters and wrap
// modes, several textures on one mesh, a mesh with none, and coplanar draws that
// the depth offset orders: the frame must not depend on what the path skipped.
TEST_F(DrawPathTest, AFrameIsTheSameWithTheRecordForgottenBeforeEveryMesh) {
    ComponentShaderBase* plain = keep(shaderOf(false, false));
    ComponentShaderBase* layered = keep(shaderOf(true, false));
    ComponentShaderBase* tinted = keep(shaderOf(true, true));
    ProgrammaticTexture* checker = pixelTexture(
        2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    ProgrammaticTexture* stripes = pixelTexture(
        4, 1, 4, {250, 200, 0, 255, 20, 20, 20, 255, 0, 200, 250, 255, 120, 60, 200, 255});
    checker->load();
    stripes->load();

    struct Piece {
        ComponentShaderBase* shader;
        std::vector<Texture*> textures;
        GLint wrap;
        GLint filter;
        float x, y, halfSize;
    };
    const std::vector<Piece> pieces = {
        {plain, {checker}, GL_REPEAT, GL_NEAREST, -0.5f, 0.5f, 0.5f},
        {plain, {checker}, GL_CLAMP_TO_EDGE, GL_LINEAR, 0.5f, 0.5f, 0.5f},
        {layered, {stripes, checker}, GL_MIRRORED_REPEAT, GL_NEAREST, -0.5f, -0.5f, 0.5f},
        {layered, {}, GL_REPEAT, GL_LINEAR, 0.25f, -0.25f, 0.6f},
        {tinted, {stripes}, GL_REPEAT, GL_LINEAR, 0.4f, -0.4f, 0.5f},
        {plain, {stripes}, GL_CLAMP_TO_EDGE, GL_NEAREST, 0.0f, 0.0f, 0.3f},
        {tinted, {checker}, GL_REPEAT, GL_NEAREST, -0.1f, 0.1f, 0.3f},
        {layered, {checker}, GL_REPEAT, GL_LINEAR, 0.0f, 0.0f, 0.45f},
    };
    Transform root;
    for (const Piece& piece : pieces) {
        MeshInterface* plane = MeshFactory::getPlaneMesh(piece.halfSize, piece.halfSize, true);
        // Coordinates past 1 show the wrap mode.
        for (unsigned v = 0; v < 4; ++v) {
            plane->setUV(v, plane->vertices[v].u * 2.5f - 0.75f, plane->vertices[v].v * 1.5f - 0.25f);
        }
        for (Texture* texture : piece.textures) {
            plane->pushTexture(texture);
        }
        plane->wrapMode = piece.wrap;
        plane->scaleModeMag = piece.filter;
        plane->scaleModeMin = piece.filter;
        auto* entity = new MeshEntity(plane, piece.shader, true);
        root.addChild(entity)->translate(piece.x, piece.y, 0.0f);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Each frame starts a step, so the depth offsets run alike in every frame.
    const auto drawFrame = [&](std::uint64_t step) {
        orva::step.cycles = step;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        options.shader = nullptr;
        root.render(&stack, &options);
        return readPixels(width, height);
    };
    DrawState::reset();
    drawFrame(1);
    // The second frame finds everything the first one bound.
    const std::vector<std::uint8_t> tracked = drawFrame(2);

    for (std::size_t i = root.children.size(); i-- > 0;) {
        root.insertChildAt(new ForgetDrawState(), static_cast<int>(i), false);
    }
    const std::vector<std::uint8_t> everythingBound = drawFrame(3);

    int differing = 0;
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        differing += tracked[i] != everythingBound[i];
    }
    EXPECT_EQ(differing, 0);
    // Enough of the frame is covered, in enough colours, for the comparison to mean something.
    int lit = 0;
    for (std::size_t i = 0; i < tracked.size(); i += 4) {
        lit += tracked[i] != 0 || tracked[i + 1] != 0 || tracked[i + 2] != 0;
    }
    EXPECT_GT(lit, width * height / 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
