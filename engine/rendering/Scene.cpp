#include "rendering/Scene.h"

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Transform.h"
#include "rendering/MatrixStack.h"
#include "rendering/RenderOptions.h"

#include <GL/glew.h>
#include <glm/mat4x4.hpp>

Scene::Scene(Game* game) : game(game), mouse(&Mouse::getInstance()), keyboard(&Keyboard::getInstance()) {}

void Scene::update(Step* step) {
    // F12 screenshots join here with the screenshot writer.
    Entity::update(step);
}

void Scene::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    if (renderOptions->depthEnabled) {
        glEnable(GL_DEPTH_TEST);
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
        glDisable(GL_ALPHA_TEST);
    }
    matrixStack->pushMatrix();
    matrixStack->currentModelMatrix = glm::mat4(1.0f);
    matrixStack->mvpDirty = true;
    // The active camera's projection and view are loaded here once cameras exist.
    childTransform->render(matrixStack, renderOptions);
    matrixStack->popMatrix();
}

void Scene::load() {
    childTransform->load();
    loaded = true;
}

void Scene::unload() {
    childTransform->unload();
    loaded = false;
}
