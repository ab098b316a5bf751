/*
 * Tests MatrixStack's cached products: the view-projection vp and the matrix getMVP returns, each
 * recomputed only when a dirty flag set by the camera setters or a model change asks for it. It
 * also covers the push and pop of model matrices, the fatal pop on an empty stack, and
 * RenderOptions defaults. The fixture sets a perspective projection and a lookAt view before each
 * test and calls nothing else, so both flags start dirty.
 */
#include "Expectations.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

const glm::mat4 identity(1.0f);

// A stack with a camera already set, as a scene leaves it.
class MatrixStackTest : public ::testing::Test {
protected:
    MatrixStack stack;
    // Any non-identity camera works here; the tests compare products and never use these values
    // directly.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.5f, 0.1f, 100.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(3.0f, 4.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));

    void SetUp() override {
        stack.setProjectionMatrix(projection);
        stack.setViewMatrix(view);
    }
};

} // namespace

TEST(MatrixStackDefaultsTest, ANewStackIsAllIdentity) {
    MatrixStack stack;
    expectMat4(stack.viewMatrix, identity);
    expectMat4(stack.projectionMatrix, identity);
    expectMat4(stack.currentModelMatrix, identity);
    // A new stack starts clean, because its identity products already match its identity inputs.
    EXPECT_FALSE(stack.mvpDirty);
    EXPECT_FALSE(stack.vpDirty);
    EXPECT_TRUE(stack.modelMatrixStack.empty());
    expectMat4(stack.getMVP(), identity);
}

TEST_F(MatrixStackTest, SettingTheCameraMarksBothProducts) {
    EXPECT_TRUE(stack.vpDirty);
    EXPECT_TRUE(stack.mvpDirty);
    // getMVP brings vp up to date as well, and the flags read below are cleared by this call.
    expectMat4(stack.getMVP(), projection * view);
    expectMat4(stack.vp, projection * view);
    EXPECT_FALSE(stack.vpDirty);
    EXPECT_FALSE(stack.mvpDirty);
}

TEST_F(MatrixStackTest, PushApplyAndPopTrackTheModelMatrix) {
    const glm::mat4 outer = glm::translate(identity, {1.0f, 2.0f, 3.0f});
    stack.applyMatrix(outer);
    expectMat4(stack.getMVP(), projection * view * outer);

    stack.pushMatrix();
    // Pushing saves a copy of the current matrix and leaves it in place, so later matrices build
    // on it.
    expectMat4(stack.currentModelMatrix, outer); // pushing keeps the current matrix
    const glm::mat4 inner = glm::rotate(identity, glm::radians(30.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    stack.applyMatrix(inner);
    EXPECT_TRUE(stack.mvpDirty);
    expectMat4(stack.getMVP(), projection * view * outer * inner);

    stack.popMatrix();
    // Popping restores the saved matrix and marks the product dirty again.
    EXPECT_TRUE(stack.mvpDirty);
    EXPECT_TRUE(stack.modelMatrixStack.empty());
    expectMat4(stack.currentModelMatrix, outer);
    expectMat4(stack.getMVP(), projection * view * outer);
}

TEST_F(MatrixStackTest, PopsComeBackInReverseOrder) {
    const glm::mat4 steps[] = {glm::translate(identity, {1.0f, 0.0f, 0.0f}), glm::scale(identity, {2.0f, 2.0f, 2.0f}),
                               glm::translate(identity, {0.0f, 0.0f, -4.0f})};
    glm::mat4 expected[3];
    for (int i = 0; i < 3; ++i) {
        // Recorded before each push, so the pop that matches it must bring back this exact matrix.
        expected[i] = stack.currentModelMatrix;
        stack.pushMatrix();
        stack.applyMatrix(steps[i]);
    }
    EXPECT_EQ(stack.modelMatrixStack.size(), 3u);
    for (int i = 2; i >= 0; --i) {
        stack.popMatrix();
        expectMat4(stack.currentModelMatrix, expected[i]);
    }
}

TEST_F(MatrixStackTest, AppliedMatricesActOnVerticesInReverseOrder) {
    // current x m: the later matrix (here the scale) acts first on a vertex.
    stack.applyMatrix(glm::translate(identity, {1.0f, 0.0f, 0.0f}));
    stack.applyMatrix(glm::scale(identity, {2.0f, 2.0f, 2.0f}));
    const glm::vec4 p = stack.currentModelMatrix * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    // The scale takes (1, 0, 0) to (2, 0, 0), and the translation then moves it to (3, 0, 0).
    EXPECT_NEAR(p.x, 3.0f, 1e-6f);
}

TEST_F(MatrixStackTest, ChangingTheCameraAfterAProductRecomputesBoth) {
    const glm::mat4 model = glm::translate(identity, {0.0f, 1.0f, 0.0f});
    stack.applyMatrix(model);
    // This call clears both flags, so the setters below have to mark them dirty again.
    stack.getMVP();

    const glm::mat4 otherView = glm::lookAt(glm::vec3(-2.0f, 1.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    stack.setViewMatrix(otherView);
    expectMat4(stack.getMVP(), projection * otherView * model);
    expectMat4(stack.vp, projection * otherView);

    const glm::mat4 otherProjection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    stack.setProjectionMatrix(otherProjection);
    expectMat4(stack.getMVP(), otherProjection * otherView * model);
}

TEST_F(MatrixStackTest, AModelChangeReusesTheCachedViewProjection) {
    stack.getMVP();
    // Written past the setters, so only a recomputation of vp would see it.
    stack.projectionMatrix = identity;
    const glm::mat4 model = glm::scale(identity, {2.0f, 1.0f, 1.0f});
    stack.applyMatrix(model);
    // The old projection is still expected: a model change recomputes the product from the cached
    // vp.
    expectMat4(stack.getMVP(), projection * view * model);
}

TEST_F(MatrixStackTest, TheProductIsNotRecomputedWhileClean) {
    const glm::mat4 first = stack.getMVP();
    stack.currentModelMatrix = glm::translate(identity, {5.0f, 0.0f, 0.0f}); // not through applyMatrix
    // With mvpDirty clear, getMVP returns the cached value and never sees the new model matrix.
    expectMat4(stack.getMVP(), first);
}

TEST(MatrixStackDeathTest, PopOnAnEmptyStackEndsTheProgram) {
    // The pop prints its message and exits with code 1; EXPECT_EXIT runs the block in a child
    // process and matches the message against stderr.
    EXPECT_EXIT(
        {
            MatrixStack stack;
            stack.popMatrix();
        },
        testing::ExitedWithCode(1), "MatrixStack::popMatrix called on an empty stack");
}

// Every pop needs a push of its own: the second pop finds the stack empty.
TEST(MatrixStackDeathTest, AnUnbalancedPopEndsTheProgram) {
    EXPECT_EXIT(
        {
            MatrixStack stack;
            stack.pushMatrix();
            stack.popMatrix();
            stack.popMatrix();
        },
        testing::ExitedWithCode(1), "empty stack");
}

TEST(RenderOptionsTest, DefaultsEnableDepthAndBlendingOnAOneByOneViewport) {
    RenderOptions options;
    EXPECT_EQ(options.lights, nullptr);
    EXPECT_EQ(options.currentVao, 0u);
    EXPECT_EQ(options.currentProgram, 0u);
    EXPECT_EQ(options.shader, nullptr);
    EXPECT_EQ(options.overrideShader, nullptr);
    EXPECT_TRUE(options.alphaSorting);
    EXPECT_TRUE(options.depthEnabled);
    EXPECT_EQ(options.viewPortX, 0);
    EXPECT_EQ(options.viewPortY, 0);
    // The viewport defaults to 1 × 1 at the origin.
    EXPECT_EQ(options.viewPortWidth, 1);
    EXPECT_EQ(options.viewPortHeight, 1);
    EXPECT_EQ(options.clearColour, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(options.nodeType, 0x01) << "a plain node, with no facets";
    EXPECT_EQ(options.asNodeRenderable, nullptr);
}
