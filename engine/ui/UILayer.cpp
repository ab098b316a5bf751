#include "ui/UILayer.h"

#include "core/MatrixStack.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "physics/BulletDebugDrawer.h"
#include "physics/BulletWorld.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Sprite.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <btBulletDynamicsCommon.h>
#include <glm/vec2.hpp>

namespace {

// Far enough in front and behind for everything of the UI, which lies near z = 0.
constexpr float rayReach = 1000.0f;
constexpr float fallbackDpi = 96.0f;
constexpr const char* cursorFile = "assets/engine basics/cursor.png";

} // namespace

UILayer::UILayer(float left, float right, float bottom, float top)
    : NodeUI(new BulletWorld(glm::vec3(0.0f, -9.8f, 0.0f)), true),
      cam(new OrthographicCamera(left, right, bottom, top, -1.0f, 1.0f)),
      debugDrawer(new BulletDebugDrawer(world->world)),
      shader(new ComponentShaderBase(true)),
      cameraTransform(new Transform()) {
    rayFromTransform.setIdentity();
    rayToTransform.setIdentity();

    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->compileShader();
    shader->incrementReferenceCount();
    shader->name = "UILayer Shader";

    cameraTransform->addChild(cam, false);
    cam->name = "UILayer Camera";

    debugDrawer->setDebugMode(0);
    world->world->setDebugDrawer(debugDrawer);
    childTransform->addChild(debugDrawer, false);

    setBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
    textureDirty = true;
    // The layer is as large as its camera shows from the start.
    setPixelWidth(right - left);
    setPixelHeight(top - bottom);
}

UILayer::~UILayer() {
    if (loaded) {
        unload();
    }
    delete cameraTransform;
    shader->decrementAndDelete();
    // The world takes the elements' bodies out and tells their nodes it is gone,
    // so the elements deleted after it never reach into it.
    BulletWorld* ownWorld = world;
    delete ownWorld;
    world = nullptr;
}

void UILayer::resize(float left, float right, float bottom, float top) {
    if (cam->left == left && cam->right == right && cam->bottom == bottom && cam->top == top) {
        return;
    }
    cam->left = left;
    cam->right = right;
    cam->bottom = bottom;
    cam->top = top;
    setPixelWidth(right - left);
    setPixelHeight(top - bottom);
    invalidateTree();
}

float UILayer::dotsPerInch(int physicalWidthMm, int modeWidthPixels) {
    if (physicalWidthMm <= 0) {
        return fallbackDpi;
    }
    return static_cast<float>(modeWidthPixels) / (static_cast<float>(physicalWidthMm) / 25.4f);
}

Sprite* UILayer::addCursorSprite() {
    if (cursor != nullptr) {
        throw "mouse already exists";
    }
    cursor = new Sprite(shader);
    Transform* wrapper = childTransform->addChild(cursor, true);

    auto* image = new Texture(cursorFile, false, true, false);
    image->load();
    cursor->mesh->pushTexture(image);

    float dpi = fallbackDpi;
    if (orva::monitor != nullptr) {
        int widthMm = 0;
        glfwGetMonitorPhysicalSize(orva::monitor, &widthMm, nullptr);
        if (const GLFWvidmode* mode = glfwGetVideoMode(orva::monitor)) {
            dpi = dotsPerInch(widthMm, mode->width);
        }
    }
    wrapper->scale(0.25f * dpi, 0.25f * dpi, 1.0f);

    MeshInterface* quad = cursor->mesh;
    quad->scaleModeMin = GL_NEAREST;
    quad->scaleModeMag = GL_NEAREST;
    // The quad's top-left corner at the origin, which follows the cursor.
    for (Vertex& vertex : quad->vertices) {
        vertex.x += 0.5f;
        vertex.y -= 0.5f;
    }
    quad->dirty = true;
    return cursor;
}

void UILayer::resetRayCallback() {
    rayCallback = btCollisionWorld::AllHitsRayResultCallback(rayFrom, rayTo);
}

void UILayer::hitTest(NodeChild* node) {
    NodeUI* element = node->asNodeUI;
    if (element == nullptr) {
        return;
    }
    if (element->mouseEnabled && element->shape != nullptr && element->body != nullptr) {
        resetRayCallback();
        btCollisionWorld::rayTestSingle(rayFromTransform, rayToTransform, element->body, element->shape,
                                        element->body->getWorldTransform(), rayCallback);
        element->mouseOverThisStep = rayCallback.hasHit();
    }
    element->eachChildElement([this](NodeUI* child, Transform*) { hitTest(child); });
}

void UILayer::update(Step* step) {
    const auto x = static_cast<float>(mouse->mouseX);
    const auto y = static_cast<float>(mouse->mouseY);
    // Before the elements take their mouse state: a move and a click within
    // one poll (a quick player, a slow frame) then land where the cursor is
    // now, not where it was a step ago. The colliders are those of the last
    // layout.
    if (mouseEnabled) {
        rayFrom = btVector3(x, y, -rayReach);
        rayTo = btVector3(x, y, rayReach);
        rayFromTransform.setOrigin(rayFrom);
        rayToTransform.setOrigin(rayTo);
        hitTest(this);
    }
    NodeUI::update(step);
    cam->update(step);
    // Drawn after everything else: something added since goes before it.
    NodeChild* drawer = debugDrawer;
    if (childTransform->children.empty() || childTransform->children.back() != drawer) {
        childTransform->addChild(debugDrawer, false);
    }
    if (cursor != nullptr && !cursor->parents.empty()) {
        cursor->parents.front()->translate(x, y, 0.0f, false);
    }
}

void UILayer::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        textureDirty = false;
        return;
    }
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    matrixStack->pushMatrix();
    const glm::mat4 savedProjection = matrixStack->projectionMatrix;
    const glm::mat4 savedView = matrixStack->viewMatrix;
    matrixStack->setProjectionMatrix(cam->getProjectionMatrix(glm::vec2(getWidth(), getHeight())));
    matrixStack->setViewMatrix(cam->getViewMatrix());

    NodeUI::render(matrixStack, renderOptions);

    matrixStack->setProjectionMatrix(savedProjection);
    matrixStack->setViewMatrix(savedView);
    matrixStack->popMatrix();
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
}

void UILayer::load() {
    if (!loaded) {
        shader->load();
    }
    NodeUI::load();
}

void UILayer::unload() {
    if (loaded) {
        shader->unload();
    }
    NodeUI::unload();
}
