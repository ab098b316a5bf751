#include "DrawingFixture.h"
#include "PixelTexture.h"

#include "core/Step.h"
#include "core/MatrixStack.h"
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

#include <array>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

// Whole frames drawn through the generated programs, read back pixel by pixel.
// The matrices are left at the identity unless a test says otherwise, so mesh
// positions are normalised device coordinates: a plane of half size 1 covers
// the 64 x 64 viewport exactly.

namespace {

struct Probe {
    int x;
    int y; // 0 is the bottom row
    Rgb colour;
    int tolerance;
};

// A loaded RGBA texture of the given pixels, first row first.
ProgrammaticTexture* makeTexture(unsigned width, unsigned height, const std::vector<std::uint8_t>& rgba) {
    ProgrammaticTexture* texture = pixelTexture(width, height, 4, rgba);
    texture->load();
    return texture;
}

// Row 0: red, green. Row 1: blue, white.
ProgrammaticTexture* fourColours() {
    return makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
}

ProgrammaticTexture* solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return makeTexture(1, 1, {r, g, b, a});
}

enum class Part { MVP, DepthOffset, Texture, Tint, Alpha };

class DrawingTest : public DrawingFixture {
protected:
    MatrixStack stack;
    RenderOptions options;

    // A compiled, loaded shader of these components, held until the test ends.
    ComponentShaderBase* shaderOf(std::initializer_list<Part> parts) {
        auto* shader = new ComponentShaderBase(true);
        for (const Part part : parts) {
            switch (part) {
            case Part::MVP: shader->components.push_back(new ShaderComponentMVP(shader)); break;
            case Part::DepthOffset: shader->components.push_back(new ShaderComponentDepthOffset(shader)); break;
            case Part::Texture: shader->components.push_back(new ShaderComponentTexture(shader, -1.0f)); break;
            case Part::Tint: shader->components.push_back(new ShaderComponentTint(shader, 0.0f, 0.0f, 0.0f)); break;
            case Part::Alpha: shader->components.push_back(new ShaderComponentAlpha(shader, 1.0f)); break;
            }
        }
        shader->compileShader();
        shader->load();
        return keep(shader);
    }

    // The game's base composition.
    ComponentShaderBase* gameShader() { return shaderOf({Part::MVP, Part::DepthOffset, Part::Texture}); }

    // The user interface's background composition.
    ComponentShaderBase* backgroundShader() {
        return shaderOf({Part::MVP, Part::Texture, Part::Tint, Part::Alpha, Part::DepthOffset});
    }

    // A plane over the whole viewport carrying the texture, set up for the shader.
    static std::unique_ptr<QuadMesh> plane(Shader* shader, Texture* texture) {
        std::unique_ptr<QuadMesh> mesh(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
        mesh->pushTexture(texture);
        mesh->setUpVertexAttributes(shader);
        return mesh;
    }

    void draw(MeshInterface& mesh, Shader* shader) {
        options.shader = shader;
        mesh.render(&stack, &options);
    }

    static void clear(const Rgb& colour) {
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void expectPixels(const std::vector<Probe>& probes) {
        for (const Probe& probe : probes) {
            expectPixel(probe.x, probe.y, probe.colour, probe.tolerance);
        }
    }
};

} // namespace

TEST_F(DrawingTest, TextureRowZeroIsTheTopEdgeAndColumnZeroTheLeft) {
    ComponentShaderBase* shader = gameShader();
    auto mesh = plane(shader, fourColours());
    clear(black);
    draw(*mesh, shader);
    expectPixels({
        {0, 63, red, 0}, {16, 48, red, 0},     // top left
        {63, 63, green, 0}, {48, 48, green, 0}, // top right
        {0, 0, blue, 0}, {16, 16, blue, 0},     // bottom left
        {63, 0, white, 0}, {48, 16, white, 0},  // bottom right
    });
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A reloaded program starts with a texture count of 0: the texture component
// must send the count again, or the mesh would draw untextured.
TEST_F(DrawingTest, AReloadedShaderStillDrawsTheTexture) {
    ComponentShaderBase* shader = gameShader();
    auto mesh = plane(shader, solid(0, 255, 0));
    clear(black);
    draw(*mesh, shader);
    expectPixel(32, 32, green);

    for (int reload = 1; reload <= 2; ++reload) {
        SCOPED_TRACE("reload " + std::to_string(reload));
        shader->unload();
        shader->load();
        mesh->setUpVertexAttributes(shader);
        clear(black);
        draw(*mesh, shader);
        expectPixel(32, 32, green);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Textures keep no sampling state of their own: each draw applies the mesh's
// fields, so changing them between draws changes the picture while the texture
// is left alone. Later draws go back to earlier settings to show nothing sticks.
TEST_F(DrawingTest, FiltersAndWrappingFollowTheMeshAtEveryDraw) {
    ComponentShaderBase* shader = gameShader();
    auto mesh = plane(shader, fourColours());
    const GLuint textureId = mesh->textures[0]->textureId;

    struct Draw {
        const char* name;
        float uvScale; // the plane shows u and v from 0 to this
        GLint wrap;
        GLint filter;
        std::vector<Probe> probes;
    };
    // With the texture stretched over the viewport the centre pixel lies between
    // all four texels, and the corner pixel half a texel from the edge.
    const Rgb centreBlend{127, 131, 124};
    const Rgb cornerWrappedBlend{128, 124, 124};
    // With the texture shown twice over, each probe falls in the second copy in
    // one direction or both, where REPEAT starts again and CLAMP_TO_EDGE holds the last texel.
    const std::vector<Probe> repeated = {{40, 56, red, 0}, {40, 8, blue, 0}, {8, 24, red, 0}};
    const std::vector<Probe> clamped = {{40, 56, green, 0}, {40, 8, white, 0}, {8, 24, blue, 0}};
    const std::vector<Draw> draws = {
        {"nearest", 1.0f, GL_REPEAT, GL_NEAREST, {{32, 32, green, 0}}},
        {"linear", 1.0f, GL_REPEAT, GL_LINEAR, {{32, 32, centreBlend, 4}}},
        {"nearest again", 1.0f, GL_REPEAT, GL_NEAREST, {{32, 32, green, 0}}},
        {"repeat", 2.0f, GL_REPEAT, GL_NEAREST, repeated},
        {"clamp to edge", 2.0f, GL_CLAMP_TO_EDGE, GL_NEAREST, clamped},
        {"repeat again", 2.0f, GL_REPEAT, GL_NEAREST, repeated},
        {"linear repeats across the edge", 1.0f, GL_REPEAT, GL_LINEAR, {{0, 63, cornerWrappedBlend, 4}}},
        {"linear clamps at the edge", 1.0f, GL_CLAMP_TO_EDGE, GL_LINEAR, {{0, 63, red, 2}}},
    };

    for (const Draw& d : draws) {
        SCOPED_TRACE(d.name);
        const float uvs[4][2] = {{0, 0}, {d.uvScale, 0}, {d.uvScale, d.uvScale}, {0, d.uvScale}};
        for (unsigned i = 0; i < 4; ++i) {
            mesh->setUV(i, uvs[i][0], uvs[i][1]);
        }
        mesh->wrapMode = d.wrap;
        mesh->scaleModeMag = d.filter;
        mesh->scaleModeMin = d.filter;
        clear(black);
        draw(*mesh, shader);
        expectPixels(d.probes);
    }
    EXPECT_EQ(mesh->textures[0]->textureId, textureId);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The background of a user-interface element: tint is added to the texel's
// colour (and may push it past 1), alpha scales the texel's own alpha, and the
// result is blended over what is there the way a scene pass blends.
TEST_F(DrawingTest, TintAddsAndAlphaMultipliesBeforeBlending) {
    ComponentShaderBase* shader = backgroundShader();
    auto* tint = dynamic_cast<ShaderComponentTint*>(shader->components[2]);
    auto* alpha = dynamic_cast<ShaderComponentAlpha*>(shader->components[3]);
    ASSERT_NE(tint, nullptr);
    ASSERT_NE(alpha, nullptr);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);

    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> texel;
        float tintRed, tintGreen, tintBlue;
        float alpha;
        Rgb background;
        Rgb expected;
    };
    const std::vector<Case> cases = {
        {"the texel as it is", {64, 128, 192, 255}, 0, 0, 0, 1, black, {64, 128, 192}},
        {"tint adds per channel, also below zero", {64, 128, 192, 255}, 0.25f, 0.125f, -0.25f, 1, black,
         {128, 160, 128}},
        {"tint past one saturates", {200, 0, 0, 255}, 0.5f, 0, 0, 1, black, {255, 0, 0}},
        {"alpha one half covers half", {64, 128, 192, 255}, 0, 0, 0, 0.5f, white, {160, 192, 224}},
        {"alpha scales the texel's own alpha", {64, 128, 192, 128}, 0, 0, 0, 0.5f, green, {16, 223, 48}},
        {"alpha zero leaves the background", {64, 128, 192, 255}, 0.5f, 0.5f, 0.5f, 0, {10, 20, 30}, {10, 20, 30}},
        {"tint of a black texel, half covering", {0, 0, 0, 255}, 1, 1, 1, 0.5f, black, {128, 128, 128}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = plane(shader, solid(c.texel[0], c.texel[1], c.texel[2], c.texel[3]));
        // The way the user interface changes them: write the values, mark the component.
        tint->red = c.tintRed;
        tint->green = c.tintGreen;
        tint->blue = c.tintBlue;
        tint->isDirty = true;
        alpha->alpha = c.alpha;
        alpha->isDirty = true;
        clear(c.background);
        draw(*mesh, shader);
        expectPixels({{32, 32, c.expected, 2}});
    }
    glDisable(GL_BLEND);
}

// Each depth-offset upload within a step sits a little nearer than the one before,
// shared by every shader, so with GL_LEQUAL the later of two draws at one depth
// wins even when it lies a hair (less than one offset) behind. A new step starts
// the offsets again from zero; without the component the hair decides.
TEST_F(DrawingTest, TheLaterOfTwoCoplanarDrawsWinsWithinAStep) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    ASSERT_GE(depthBits, 24);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    enum class Shaders { One, Two, WithoutOffset };
    struct Case {
        const char* name;
        Shaders shaders;
        float secondBehind; // in normalised device z: half of it in window depth
        bool newStepBetween;
        Rgb expected;
    };
    const std::vector<Case> cases = {
        {"one shader, same plane", Shaders::One, 0.0f, false, green},
        {"two shaders, same plane", Shaders::Two, 0.0f, false, green},
        {"one shader, the later a hair behind", Shaders::One, 1e-5f, false, green},
        {"two shaders, the later a hair behind", Shaders::Two, 1e-5f, false, green},
        {"a new step between them, the later a hair behind", Shaders::One, 1e-5f, true, red},
        {"no depth offset, the later a hair behind", Shaders::WithoutOffset, 1e-5f, false, red},
    };

    std::uint64_t cycles = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orva::step.cycles = ++cycles;
        ComponentShaderBase* firstShader =
            c.shaders == Shaders::WithoutOffset ? shaderOf({Part::MVP, Part::Texture}) : gameShader();
        ComponentShaderBase* secondShader = c.shaders == Shaders::Two ? gameShader() : firstShader;
        auto first = plane(firstShader, solid(255, 0, 0));
        auto second = plane(secondShader, solid(0, 255, 0));
        clear(black);

        draw(*first, firstShader);
        if (c.newStepBetween) {
            orva::step.cycles = ++cycles;
        }
        stack.pushMatrix();
        stack.applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, c.secondBehind)));
        draw(*second, secondShader);
        stack.popMatrix();

        expectPixels({{32, 32, c.expected, 0}, {5, 60, c.expected, 0}});
    }
    glDisable(GL_DEPTH_TEST);
}

// Seen from outside along each axis, with the game's culling (clockwise front
// faces, back faces dropped), exactly the face whose normal points at the
// viewer is drawn. Each vertex shows its normal as colour, (n + 1) / 2.
TEST_F(DrawingTest, CubeFacesShowTheirFrontOutwardAlongTheirNormals) {
    ComponentShaderBase* shader = gameShader();
    std::unique_ptr<QuadMesh> cube(MeshFactory::getCubeMesh(1.0f));
    for (Vertex& v : cube->vertices) {
        v.red = (v.nx + 1.0f) * 0.5f;
        v.green = (v.ny + 1.0f) * 0.5f;
        v.blue = (v.nz + 1.0f) * 0.5f;
    }
    cube->dirty = true;
    cube->setUpVertexAttributes(shader);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    stack.setProjectionMatrix(glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 10.0f));

    const struct {
        const char* side;
        glm::vec3 d;
    } views[] = {{"+x", {1, 0, 0}}, {"-x", {-1, 0, 0}}, {"+y", {0, 1, 0}},
                 {"-y", {0, -1, 0}}, {"+z", {0, 0, 1}}, {"-z", {0, 0, -1}}};
    for (const auto& view : views) {
        SCOPED_TRACE(std::string("viewed from ") + view.side);
        const glm::vec3& d = view.d;
        const glm::vec3 up = d.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        stack.setViewMatrix(glm::lookAt(d * 3.0f, glm::vec3(0.0f), up));
        clear(black);
        draw(*cube, shader);
        const glm::vec3 expected = (d + 1.0f) * 127.5f;
        expectPixels({{32, 32, {int(expected.x), int(expected.y), int(expected.z)}, 2}});
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}
