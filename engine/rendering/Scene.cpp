/*
 * Runs one scene per frame. Update queues a screenshot when its key is pressed, then updates the
 * entity tree. Render sets depth and blending from the options and points them at the scene's
 * lights. It then loads the active camera's matrices and draws the tree; load and unload only pass
 * on to it.
 */
#include "rendering/Scene.h"

#include "core/Platform.h"
#include "core/Keyboard.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Transform.h"
#include "rendering/Camera.h"
#include "rendering/DrawState.h"
#include "rendering/Light.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"
#include "rendering/Screenshot.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace {
constexpr int screenshotKey = GLFW_KEY_F12;
}

Scene::Scene(Game* game) : game(game), mouse(&Mouse::getInstance()), keyboard(&Keyboard::getInstance()) {}

void Scene::update(Step* step) {
    // Without a window there is no framebuffer to size; the shot itself is written later, after
    // the frame has been drawn.
    if (keyboard->keyJustPressed(screenshotKey) && orva::window != nullptr) {
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(orva::window, &width, &height);
        Screenshot::request(width, height);
    }
    Entity::update(step);
}

void Scene::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    // Anything may have bound GL objects since the last frame.
    DrawState::reset();
    if (renderOptions->depthEnabled) {
        glEnable(GL_DEPTH_TEST);
        // LEQUAL lets a surface drawn again at the same depth pass the test.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (renderOptions->alphaSorting) {
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    } else {
        // When sorting is off, blending is left as it was.
        glDisable(GL_ALPHA_TEST);
    }
    // This pointer stays valid only while this scene lives.
    renderOptions->lights = &lights;

    matrixStack->pushMatrix();
    // The root starts from identity, and the dirty flag makes the stack rebuild its combined
    // matrix.
    matrixStack->currentModelMatrix = glm::mat4(1.0f);
    matrixStack->mvpDirty = true;
    if (activeCamera != nullptr) {
        const glm::vec2 size(static_cast<float>(renderOptions->viewPortWidth),
                             static_cast<float>(renderOptions->viewPortHeight));
        matrixStack->setProjectionMatrix(activeCamera->getProjectionMatrix(size));
        matrixStack->setViewMatrix(activeCamera->getViewMatrix());
    } else {
        // The tree is still drawn, with whatever matrices the stack already held.
        Log::error("No active camera; scene cannot be rendered.");
    }
    childTransform->render(matrixStack, renderOptions);
    matrixStack->popMatrix();

    // The flags are cleared only after the whole tree has drawn, so every node drawn this frame
    // saw a changed light.
    for (Light* light : lights) {
        light->lightDirty = false;
    }
}

void Scene::load() {
    childTransform->load();
    loaded = true;
}

void Scene::unload() {
    childTransform->unload();
    loaded = false;
}
