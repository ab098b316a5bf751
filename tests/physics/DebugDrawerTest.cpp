/*
 * Tests BulletDebugDrawer against a real GL framebuffer. Render must draw the world's wireframe
 * over anything already in the depth buffer and restore the GL state it changes. Each btIDebugDraw
 * call appends vertices, and calls of one primitive mode in a row merge into a single run. The
 * drawer owns a shader and prints Bullet's warnings as plain text. The fixture makes a
 * gravity-free world, gives it the drawer, and deletes the drawer before the world.
 */
#include "CubeBody.h"
#include "DrawingFixture.h"

#include "core/MatrixStack.h"
#include "core/Transform.h"
#include "physics/BulletDebugDrawer.h"
#include "physics/BulletWorld.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

// The matrices stay at the identity, so world coordinates are normalised
// device coordinates: the cube of half size 0.5 spans pixels 16 to 48.

namespace {

class DebugDrawerTest : public DrawingFixture {
protected:
    BulletWorld* world = nullptr;
    BulletDebugDrawer* drawer = nullptr;

    void SetUp() override {
        DrawingFixture::SetUp();
        world = new BulletWorld(glm::vec3(0.0f));
        // The drawer is given the Bullet world to draw, then registered as that world's debug
        // drawer.
        drawer = new BulletDebugDrawer(world->world);
        world->world->setDebugDrawer(drawer);
    }

    void TearDown() override {
        // The drawer goes first. A case that deletes it itself sets it to null, which makes this
        // delete do nothing.
        delete drawer;
        delete world;
        Transform::releaseIndicator();
        DrawingFixture::TearDown();
    }

    // The brightest channel sum within two pixels of (x, y) along the column.
    int brightestNear(int x, int y) const {
        int best = 0;
        for (int row = y - 2; row <= y + 2; ++row) {
            const auto rgba = pixel(x, row);
            best = std::max(best, rgba[0] + rgba[1] + rgba[2]);
        }
        return best;
    }
};

void expectSameVertex(const Vertex& actual, const Vertex& expected) {
    // A byte comparison: every field, padding included, must match.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Vertex)), 0);
}

} // namespace

TEST_F(DebugDrawerTest, DrawsTheWireframeOnTopAndRestoresLineWidthAndDepthTest) {
    NodeBulletBody* node = makeCubeBody(world, 1.0f);
    struct Case {
        int mode;
        bool depthTest;
        float lineWidth;
    };
    // Each mode runs with the depth test on and off and with two line widths, so render must leave
    // both settings as it found them.
    const Case cases[] = {
        {btIDebugDraw::DBG_DrawWireframe, true, 1.0f},
        {btIDebugDraw::DBG_DrawWireframe, false, 1.5f},
        {btIDebugDraw::DBG_NoDebug, true, 1.5f},
        {btIDebugDraw::DBG_NoDebug, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.depthTest ? ", depth test on" : ", depth test off"));
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A depth buffer nearer than anything: lines that honoured it would not show.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthFunc(GL_LESS);
        if (c.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glLineWidth(c.lineWidth);

        drawer->setDebugMode(c.mode);
        MatrixStack stack;
        RenderOptions options;
        // render is expected to put the drawer's shader into options.shader, which is checked
        // below.
        drawer->render(&stack, &options);

        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depthTest);
        GLfloat width = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_FLOAT_EQ(width, c.lineWidth);
        EXPECT_EQ(options.shader, drawer->shader);

        if (c.mode == btIDebugDraw::DBG_NoDebug) {
            EXPECT_TRUE(drawer->vertices.empty());
            // With no debug mode, nothing is recorded and the pixel on the top edge stays black.
            expectPixel(24, 48, {0, 0, 0});
        } else {
            // An active body is drawn white: top edge of the front face, and its left edge.
            EXPECT_GE(brightestNear(24, 48), 3 * 250);
            // The left edge is at pixel column 16; one column on either side is sampled as well,
            // to allow for rasterisation.
            EXPECT_GE(std::max({pixel(15, 30)[0], pixel(16, 30)[0], pixel(17, 30)[0]}), 250);
        }
        // Corners outside the cube stay black in every mode.
        expectPixel(4, 4, {0, 0, 0});
        expectPixel(60, 60, {0, 0, 0});
    }
    // Depth clearing goes back to 1 for later tests.
    glClearDepth(1.0);
    // This node was not put in any list, so it is deleted here, before TearDown deletes the world.
    delete node;
}

TEST_F(DebugDrawerTest, DrawingCallsRecordTheirPrimitivesInOrder) {
    const btVector3 red(1, 0, 0), green(0, 1, 0);

    drawer->drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), red);
    // The single-colour and two-colour forms record identical pairs of vertices.
    drawer->drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), red, red);
    ASSERT_EQ(drawer->vertices.size(), 4u);
    expectSameVertex(drawer->vertices[0], drawer->vertices[2]);
    expectSameVertex(drawer->vertices[1], drawer->vertices[3]);
    expectSameVertex(drawer->vertices[1], Vertex(1, 2, 3, 1, 0, 0, 1));

    // Counter-clockwise in the x-y plane faces +z; the alpha is kept.
    drawer->drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), green, 0.5f);
    for (int i = 4; i < 7; ++i) {
        expectSameVertex(drawer->vertices[i],
                         Vertex(i == 5 ? 1.0f : 0.0f, i == 6 ? 1.0f : 0.0f, 0, 0, 1, 0, 0.5f, 0, 0, 1));
    }

    // The line has the normal's length, whatever the distance.
    drawer->drawContactPoint(btVector3(1, 1, 1), btVector3(0, 2, 0), 5.0f, 3, green);
    expectSameVertex(drawer->vertices[7], Vertex(1, 1, 1, 0, 1, 0, 1));
    // (1, 1, 1) plus the normal (0, 2, 0) gives (1, 3, 1); the distance of 5 plays no part in the
    // length.
    expectSameVertex(drawer->vertices[8], Vertex(1, 3, 1, 0, 1, 0, 1));

    const std::size_t sphereStart = drawer->vertices.size();
    drawer->drawSphere(btVector3(2, 0, 0), 0.5f, red);
    // Six bands of five quads, each two triangles.
    ASSERT_EQ(drawer->vertices.size() - sphereStart, 6u * 5u * 6u);
    for (std::size_t i = sphereStart; i < drawer->vertices.size(); ++i) {
        const Vertex& v = drawer->vertices[i];
        EXPECT_NEAR(std::sqrt((v.x - 2) * (v.x - 2) + v.y * v.y + v.z * v.z), 0.5f, 1e-5f);
        // The normal equals the offset from the centre, of length 0.5 rather than 1; only its x
        // and z are checked.
        EXPECT_NEAR(v.nx, v.x - 2, 1e-5f);
        EXPECT_NEAR(v.nz, v.z, 1e-5f);
    }

    // Primitives of one mode in a row share a run: the two lines make one run of 4, then come the
    // triangle's 3, the contact line's 2 and the sphere's 180. Each run starts where the previous
    // one ends.
    ASSERT_EQ(drawer->runs.size(), 4u);
    const GLenum modes[] = {GL_LINES, GL_TRIANGLES, GL_LINES, GL_TRIANGLES};
    const GLsizei counts[] = {4, 3, 2, 180};
    GLint first = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawer->runs[i].mode, modes[i]);
        EXPECT_EQ(drawer->runs[i].first, first);
        EXPECT_EQ(drawer->runs[i].count, counts[i]);
        first += counts[i];
    }

    // A render starts from nothing: with mode 0 and no body, nothing is left.
    MatrixStack stack;
    RenderOptions options;
    drawer->render(&stack, &options);
    EXPECT_TRUE(drawer->vertices.empty());
    EXPECT_TRUE(drawer->runs.empty());
}

TEST_F(DebugDrawerTest, HoldsItsShaderAndPrintsWarningsAsText) {
    // The drawer holds the only reference to its shader, whose program exists from construction
    // on; the debug mode starts at 0.
    EXPECT_EQ(drawer->shader->name, "Bullet Debug Drawer shader");
    EXPECT_EQ(drawer->shader->referenceCount, 1);
    EXPECT_TRUE(drawer->shader->hasProgram());
    EXPECT_EQ(drawer->getDebugMode(), 0);
    drawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawNormals);
    EXPECT_EQ(drawer->debugMode, btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawNormals);

    testing::internal::CaptureStdout();
    drawer->reportErrorWarning("abc");
    // printf conversions are printed as they stand, and each message is followed by a newline.
    drawer->reportErrorWarning("50% done %s %n %d");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc\n50% done %s %n %d\n");

    // unload drops the shader's program, and load brings it back.
    drawer->unload();
    EXPECT_FALSE(drawer->shader->hasProgram());
    drawer->load();
    EXPECT_TRUE(drawer->loaded);
    EXPECT_TRUE(drawer->shader->hasProgram());

    const std::size_t shaders = Shader::allShaders.size();
    // Deleting the drawer removes its shader from Shader::allShaders; setting the pointer to null
    // makes TearDown's delete do nothing.
    delete drawer;
    drawer = nullptr;
    EXPECT_EQ(Shader::allShaders.size(), shaders - 1);
}
