/*
 * Draws whole scenes into the fixture's window and reads the pixels back to check cameras,
 * transforms and the render pass's GL state. Each test gets a fresh ClearingScene and two loaded
 * shaders. Helpers add coloured quads under the scene's root or under a given parent, make a
 * camera the active one, and render with a new MatrixStack and options sized to the window. The
 * tests cover pixel coverage, composed transforms, depth and blend state, shader override and
 * restoration, invisibility, the lights handoff and a missing camera. A test without the fixture
 * checks the shared input singletons, and that deleting a scene frees only the cameras in its
 * tree.
 */
#include "DrawingFixture.h"
#include "LogCapture.h"

#include "app/Game.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Transform.h"
#include "rendering/Light.h"
#include "core/MatrixStack.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/PerspectiveCamera.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"

#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

// Whole scenes drawn through their cameras into the 64 x 64 test window.

namespace {


const glm::vec4 redPaint{1, 0, 0, 1};
const glm::vec4 greenPaint{0, 1, 0, 1};
const glm::vec4 bluePaint{0, 0, 1, 1};
// This matches ClearingScene's clear colour, so an uncovered probe reads it.
const Rgb background{0, 0, 0};

// Clears colour and depth, then draws as any scene does.
class ClearingScene : public Scene {
public:
    ClearingScene() : Scene(nullptr) {}

    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override {
        // Returning before the clear keeps the caller's framebuffer and GL state untouched, which
        // the invisible-scene test checks.
        if (!visible) {
            return;
        }
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        // Clearing colour and depth on every render keeps pixels and depths from an earlier draw
        // in a loop from leaking into the next case.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Scene::render(matrixStack, renderOptions);
    }
};

class SceneTest : public DrawingFixture {
protected:
    LogCapture log;
    ComponentShaderBase* colourShader = nullptr; // vertex colours
    ComponentShaderBase* whiteShader = nullptr;  // paints white whatever the vertices say
    ClearingScene* scene = nullptr;

    void SetUp() override {
        DrawingFixture::SetUp();
        // Rendering must carry on after an error is logged, because the missing-camera test
        // expects the error in the log and the pixels drawn.
        Log::throwOnError = false;
        colourShader = keep(texturedShader());
        colourShader->load();
        whiteShader = keep(mvpShader());
        whiteShader->load();
        // A new scene each test, deleted in TearDown. Deleting it also deletes the entities and
        // cameras added to its tree.
        scene = new ClearingScene();
    }

    void TearDown() override {
        delete scene;
        Transform::releaseIndicator();
        DrawingFixture::TearDown();
    }

    // Without a colour component the output stays at its white start.
    static ComponentShaderBase* mvpShader() {
        // It holds only the MVP component, so vertex colours never reach the output.
        auto* shader = new ComponentShaderBase(true);
        shader->components.push_back(new ShaderComponentMVP(shader));
        shader->compileShader();
        return shader;
    }

    // A quad with these corners (counter-clockwise seen from the camera), in one colour.
    MeshEntity* quad(const std::array<glm::vec3, 4>& corners, const glm::vec4& colour, Transform* parent = nullptr) {
        // The plane mesh's four vertex positions and colours are all overwritten, so its 0.5 sizes
        // have no effect on what is drawn.
        QuadMesh* mesh = MeshFactory::getPlaneMesh(0.5f, 0.5f, true);
        for (unsigned i = 0; i < 4; ++i) {
            Vertex& v = mesh->vertices[i];
            v.x = corners[i].x;
            v.y = corners[i].y;
            v.z = corners[i].z;
            v.red = colour.r;
            v.green = colour.g;
            v.blue = colour.b;
            v.alpha = colour.a;
        }
        // Once added to the tree, the entity is owned by the scene. A test that deletes an entity
        // early must first remove it.
        auto* entity = new MeshEntity(mesh, colourShader, true);
        (parent != nullptr ? parent : scene->childTransform)->addChild(entity, false);
        return entity;
    }

    // A rectangle in the z = 0 plane.
    MeshEntity* rect(float x0, float y0, float x1, float y1, const glm::vec4& colour, Transform* parent = nullptr) {
        // The corners run from (x0, y1) through (x1, y1) and (x1, y0) to (x0, y0). The far edges
        // are exclusive, as the probes show: rect(0, 0, 32, 64) covers column 31 but not 32.
        return quad({glm::vec3(x0, y1, 0), glm::vec3(x1, y1, 0), glm::vec3(x1, y0, 0), glm::vec3(x0, y0, 0)}, colour,
                    parent);
    }

    // A square facing the default perspective camera, which looks along +x with +z to its right.
    MeshEntity* facing(float x, float y, float z, float half, const glm::vec4& colour) {
        // The square lies in the plane of constant x, centred on (y, z), with half the side length
        // along each axis.
        return quad({glm::vec3(x, y + half, z - half), glm::vec3(x, y + half, z + half),
                     glm::vec3(x, y - half, z + half), glm::vec3(x, y - half, z - half)},
                    colour);
    }

    OrthographicCamera* pixelCamera() {
        // Its bounds equal the window size, so one world unit covers one pixel.
        auto* camera = new OrthographicCamera(0, width, 0, height, -1, 1);
        scene->childTransform->addChild(camera, false);
        scene->activeCamera = camera;
        return camera;
    }

    PerspectiveCamera* perspectiveCamera() {
        auto* camera = new PerspectiveCamera();
        scene->childTransform->addChild(camera, false);
        camera->update(nullptr);
        scene->activeCamera = camera;
        return camera;
    }

    void draw(RenderOptions& options) {
        MatrixStack stack;
        options.viewPortWidth = width;
        options.viewPortHeight = height;
        // A fresh MatrixStack on every draw means no matrix from an earlier draw carries over.
        scene->render(&stack, &options);
    }

    void draw() {
        RenderOptions options;
        draw(options);
    }

};

} // namespace

TEST_F(SceneTest, AnOrthographicPixelCameraPutsWorldUnitsOnPixels) {
    pixelCamera();
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        std::vector<std::pair<std::array<int, 2>, bool>> probes; // pixel, covered
    };
    const std::vector<Case> cases = {
        {"left half", 0, 0, width / 2.0f, height, {{{0, 32}, true}, {{31, 63}, true}, {{32, 0}, false}, {{63, 32}, false}}},
        {"bottom half", 0, 0, width, height / 2.0f, {{{32, 0}, true}, {{63, 31}, true}, {{0, 32}, false}, {{32, 63}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshEntity* entity = rect(c.x0, c.y0, c.x1, c.y1, redPaint);
        draw();
        for (const auto& probe : c.probes) {
            // Each probe expects either pure red or the clear colour, so a one-pixel shift on
            // either edge fails.
            expectPixel(probe.first[0], probe.first[1], probe.second ? Rgb{255, 0, 0} : background);
        }
        // The entity is removed before it is deleted, so the scene holds no pointer to it and the
        // next case draws only its own rectangle.
        scene->childTransform->removeChild(entity);
        delete entity;
    }
    // Checking the log makes sure drawing through the pixel camera logged no error.
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}

TEST_F(SceneTest, TheDefaultPerspectiveCameraLooksAlongXWithZToItsRight) {
    perspectiveCamera();
    facing(5, 0, 0, 0.1f, redPaint);
    facing(5, 0, 1, 0.1f, greenPaint);
    draw();
    // One unit at distance 5 under a 60 degree view over 64 pixels is 11 pixels.
    expectPixel(32, 32, {255, 0, 0});
    // 32 + 11 = 43: the green square one unit toward +z lands to the right of centre. The probes
    // at 21 and at (32, 43) stay background, which shows +z maps neither to the left nor onto the
    // vertical.
    expectPixel(43, 32, {0, 255, 0});
    expectPixel(21, 32, background);
    expectPixel(32, 43, background);
}

TEST_F(SceneTest, NestedTransformsCompose) {
    pixelCamera();
    auto* outer = new Transform();
    scene->childTransform->addChild(outer, false);
    outer->translate(16, 8, 0);
    auto* inner = new Transform();
    outer->addChild(inner, false);
    inner->scale(2, 3, 1);
    inner->translate(2, 1, 0); // a transform's own translation is not scaled by it
    rect(0, 0, 4, 4, greenPaint, inner);
    draw();
    // x: 16 + 2 + 2 * [0, 4) = [18, 26); y: 8 + 1 + 3 * [0, 4) = [9, 21)
    expectPixel(18, 9, {0, 255, 0});
    expectPixel(25, 20, {0, 255, 0});
    // The probes one pixel outside each edge confirm both the start and the exclusive end of the
    // composed range.
    expectPixel(17, 9, background);
    expectPixel(26, 20, background);
    expectPixel(18, 8, background);
    expectPixel(25, 21, background);
}

TEST_F(SceneTest, TheDepthTestDecidesWhichOfTwoQuadsShows) {
    perspectiveCamera();
    struct Case {
        const char* name;
        bool depth;
        bool nearFirst;
        Rgb expected;
    };
    const std::vector<Case> cases = {
        {"depth on, near drawn first", true, true, {255, 0, 0}},
        {"depth on, near drawn last", true, false, {255, 0, 0}},
        {"depth off, near drawn first", false, true, {0, 0, 255}},
        {"depth off, near drawn last", false, false, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The far blue square has half-size 2 at distance 8, so it still covers the centre. Only
        // the depth test or the draw order decides which colour shows there.
        MeshEntity* first = c.nearFirst ? facing(5, 0, 0, 1, redPaint) : facing(8, 0, 0, 2, bluePaint);
        MeshEntity* second = c.nearFirst ? facing(8, 0, 0, 2, bluePaint) : facing(5, 0, 0, 1, redPaint);
        RenderOptions options;
        options.depthEnabled = c.depth;
        draw(options);
        expectPixel(32, 32, c.expected);
        // The render leaves GL_DEPTH_TEST set to match the option, whatever state it had before.
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depth ? GL_TRUE : GL_FALSE);
        for (MeshEntity* entity : {first, second}) {
            scene->childTransform->removeChild(entity);
            delete entity;
        }
    }
}

TEST_F(SceneTest, AlphaSortingBlendsAndItsAbsenceLeavesBlendingAlone) {
    pixelCamera();
    rect(0, 0, width, height, bluePaint);
    rect(0, 0, width, height, {1, 0, 0, 0.5f});
    draw();
    // Half-alpha red over blue puts both red and blue near 127.5, and the tolerance of 1 accepts
    // either rounding.
    expectPixel(32, 32, {128, 0, 127}, 1);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);

    // Without alpha sorting the alpha test goes off and blending stays as the caller left it.
    for (const bool blendBefore : {true, false}) {
        SCOPED_TRACE(blendBefore ? "blend was on" : "blend was off");
        // Blending is set both ways before each draw, so the check shows the render neither turns
        // blending on nor turns it off.
        blendBefore ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        RenderOptions options;
        options.alphaSorting = false;
        draw(options);
        EXPECT_EQ(glIsEnabled(GL_BLEND), blendBefore ? GL_TRUE : GL_FALSE);
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    }
}

TEST_F(SceneTest, AnOverrideShaderPaintsEveryEntityAndIsRestored) {
    pixelCamera();
    rect(0, 0, width / 2.0f, height, redPaint);
    rect(width / 2.0f, 0, width, height, bluePaint);
    RenderOptions options;
    options.overrideShader = whiteShader;
    options.shader = colourShader;
    draw(options);
    expectPixel(10, 32, {255, 255, 255});
    expectPixel(50, 32, {255, 255, 255});
    // options.shader holds the entities' shader again after the override pass.
    EXPECT_EQ(options.shader, colourShader);

    options.overrideShader = nullptr;
    // With the override cleared, the same options draw each rectangle in its own vertex colour.
    draw(options);
    expectPixel(10, 32, {255, 0, 0});
    expectPixel(50, 32, {0, 0, 255});
}

TEST_F(SceneTest, AnInvisibleSceneSetsNothingAndDrawsNothing) {
    pixelCamera();
    rect(0, 0, width, height, redPaint);
    // Green is cleared and the depth and alpha tests are set opposite to a normal render, so any
    // change an invisible render made would show.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    scene->setVisible(false);
    RenderOptions options;
    draw(options);
    expectPixel(32, 32, {0, 255, 0});
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    // Not even the lights are offered when the scene is invisible.
    EXPECT_EQ(options.lights, nullptr);
}

TEST_F(SceneTest, ARenderOffersTheLightsAndClearsTheirFrameFlags) {
    pixelCamera();
    Light first;
    Light second;
    scene->lights = {&first, &second};
    RenderOptions options;
    draw(options);
    // The options point at the scene's own lights vector.
    EXPECT_EQ(options.lights, &scene->lights);
    EXPECT_FALSE(first.lightDirty);
    EXPECT_FALSE(second.lightDirty);
}

// Without a camera the pass is reported and drawn with the stack's matrices as they were.
TEST_F(SceneTest, ASceneWithoutACameraIsReportedAndStillDrawn) {
    // Without a camera the stack's matrices stay as they start, and in this test a rectangle from
    // x = -1 to 0 covers the left half of the window.
    rect(-1, -1, 0, 1, redPaint);
    draw();
    EXPECT_TRUE(log.contains(Log::Level::Error, "No active camera; scene cannot be rendered."));
    expectPixel(10, 32, {255, 0, 0});
    expectPixel(50, 32, background);
}

TEST(SceneLifetime, TheFirstSceneMakesTheInputSingletonsAndCamerasOutsideTheTreeSurvive) {
    auto* first = new Scene(nullptr);
    auto* second = new Scene(nullptr);
    // Both scenes get the same Mouse and Keyboard instances.
    EXPECT_EQ(first->mouse, &Mouse::getInstance());
    EXPECT_EQ(first->keyboard, &Keyboard::getInstance());
    EXPECT_EQ(second->mouse, first->mouse);
    EXPECT_EQ(second->keyboard, first->keyboard);

    auto* outside = new OrthographicCamera(0, 1, 0, 1, -1, 1);
    auto* inside = new OrthographicCamera(0, 1, 0, 1, -1, 1);
    first->childTransform->addChild(inside, false);
    // Both cameras are listed, but only the one added to the tree is deleted with the scene, so
    // the other must still be usable and is deleted here.
    first->cameras = {outside, inside};
    first->activeCamera = inside;
    delete first; // deletes the camera in its tree only; ASan reports any double delete or leak
    outside->update(nullptr);
    delete outside;
    delete second;
}
