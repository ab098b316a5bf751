#include "UITest.h"

#include "core/MatrixStack.h"
#include "physics/BulletDebugDrawer.h"
#include "rendering/RenderOptions.h"
#include "ui/UILayer.h"

#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>

// The layer draws through its own camera, one unit a pixel from the bottom
// left, with the depth test off, whatever the pass it is drawn in; and it
// gives the pass back its matrices and its depth test.

class UILayerRenderTest : public UITest {
protected:
    std::unique_ptr<UILayer> layer;
    // A 24 x 24 element at (16, 16) of the layer, picked by the mouse.
    NodeUI* box = nullptr;

    void SetUp() override {
        UITest::SetUp();
        layer = std::make_unique<UILayer>(0.0f, 0.0f, 0.0f, 0.0f);
        layer->resize(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
        box = new NodeUI(layer->world, true);
        layer->addChild(box);
        box->moveBody(16.0f, 16.0f, 0.0f, false);
        box->boxSizing = 0;
        box->setPixelWidth(24.0f);
        box->setPixelHeight(24.0f);
        box->setBackgroundColor(1.0f, 0.0f, 0.0f, 1.0f);
        layer->update(&step);
    }

    void TearDown() override {
        layer.reset();
        UITest::TearDown();
    }

    // The brightest channel within two pixels of (x, y) along the row.
    int brightestNear(int x, int y) const {
        int best = 0;
        for (int column = x - 2; column <= x + 2; ++column) {
            const auto rgba = pixel(column, y);
            best = std::max({best, static_cast<int>(rgba[0]), static_cast<int>(rgba[1]), static_cast<int>(rgba[2])});
        }
        return best;
    }
};

// A pass with matrices of its own and a depth buffer nearer than anything: the
// layer still shows its element at its pixels, and the pass finds its
// matrices, its model stack and its depth test as they were.
TEST_F(UILayerRenderTest, DrawsThroughItsOwnCameraWithoutDepthTestAndRestoresThePass) {
    const glm::mat4 projection = glm::ortho(-3.0f, 5.0f, -2.0f, 7.0f, -10.0f, 10.0f);
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0.25f, -0.5f, 1.0f));
    for (const bool depthTest : {true, false}) {
        SCOPED_TRACE(depthTest ? "depth test on" : "depth test off");
        MatrixStack stack;
        stack.setProjectionMatrix(projection);
        stack.setViewMatrix(view);
        const std::size_t depth = stack.modelMatrixStack.size();
        RenderOptions options;
        options.viewPortWidth = width;
        options.viewPortHeight = height;

        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glDepthFunc(GL_LESS);
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        layer->render(&stack, &options);

        expectPixel(17, 17, {255, 0, 0});
        expectPixel(38, 38, {255, 0, 0});
        expectPixel(14, 28, {0, 0, 0});
        expectPixel(42, 28, {0, 0, 0});
        expectPixel(28, 42, {0, 0, 0});
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthTest);
        EXPECT_EQ(stack.projectionMatrix, projection);
        EXPECT_EQ(stack.viewMatrix, view);
        EXPECT_EQ(stack.currentModelMatrix, glm::mat4(1.0f));
        EXPECT_EQ(stack.modelMatrixStack.size(), depth);
        EXPECT_EQ(stack.getMVP(), projection * view) << "the cached product follows";
    }
    glDisable(GL_DEPTH_TEST);
}

// With a debug mode the layer's physics world is drawn over the elements, in
// the layer's coordinates: the wireframe of each picking collider lies on its
// element's edges. With mode 0 nothing of it is drawn.
TEST_F(UILayerRenderTest, TheDebugDrawerDrawsThePickingCollidersOnTheirElements) {
    box->setBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
    layer->update(&step);
    for (const int mode : {static_cast<int>(btIDebugDraw::DBG_DrawWireframe), 0}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        layer->debugDrawer->setDebugMode(mode);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The pass's own matrices are the identity.
        MatrixStack stack;
        RenderOptions options;
        options.viewPortWidth = width;
        options.viewPortHeight = height;
        layer->render(&stack, &options);
        const int edge = brightestNear(16, 28);
        const int otherEdge = brightestNear(40, 28);
        if (mode != 0) {
            EXPECT_GE(edge, 250);
            EXPECT_GE(otherEdge, 250);
        } else {
            EXPECT_EQ(edge, 0);
            EXPECT_EQ(otherEdge, 0);
        }
        expectPixel(28, 8, {0, 0, 0});
        expectPixel(8, 28, {0, 0, 0});
    }
}
