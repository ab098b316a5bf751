/*
 * Shared base of the game's screens. The constructor compiles a textured shader from MVP,
 * depth-offset and texture components, makes the text shader white, puts the mouse camera under
 * the scene's child transform as the active camera, and keeps one counted reference on each shader
 * for the destructor to release. Each update drives the joystick, sizes the interface layer to the
 * framebuffer, then updates the scene before the layer. load and unload bring the tree and the
 * layer up and down in mirrored order.
 */
#include "MY_Scene_Base.h"

#include "MY_ResourceManager.h"

#include "assets/AssetFont.h"
#include "assets/Scenario.h"
#include "core/JoystickVirtual.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/Transform.h"
#include "physics/BulletDebugDrawer.h"
#include "rendering/MousePerspectiveCamera.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentText.h"
#include "shaders/ShaderComponentTexture.h"
#include "ui/UILayer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace {

// Bullet's wireframe plus contact normals.
constexpr int debugDrawMode = 0x4001;

} // namespace

MY_Scene_Base::MY_Scene_Base(Game* game)
    : Scene(game),
      baseShader(new ComponentShaderBase(true)),
      textShader(new ComponentShaderText(true)),
      font(MY_ResourceManager::scenario->getFont("FONT")->font),
      mouseCamera(new MousePerspectiveCamera()),
      uiLayer(new UILayer(0.0f, 0.0f, 0.0f, 0.0f)),
      joystick(new JoystickVirtual(0, 0.25f)) {
    baseShader->components.push_back(new ShaderComponentMVP(baseShader));
    baseShader->components.push_back(new ShaderComponentDepthOffset(baseShader));
    baseShader->components.push_back(new ShaderComponentTexture(baseShader, -1.0f));
    // Compiled once its three components are in place.
    baseShader->compileShader();
    baseShader->name = "MY_Scene_Base base shader";

    textShader->textComponent->textColor = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    textShader->textComponent->isDirty = true;
    textShader->makeDirty();
    textShader->name = "MY_Scene_Base text shader";

    cameras.push_back(mouseCamera);
    // The wrapper transform carries the camera's position; the camera itself keeps its yaw, pitch
    // and clip planes.
    Transform* cameraWrapper = childTransform->addChild(mouseCamera, true);
    activeCamera = mouseCamera;
    mouseCamera->farClip = 1000.0f;
    mouseCamera->nearClip = 0.01f;
    cameraWrapper->translate(5.0f, 1.5f, 22.5f, false);
    mouseCamera->yaw = 90.0f;
    mouseCamera->pitch = -10.0f;

    // Released by decrementAndDelete in the destructor.
    baseShader->incrementReferenceCount();
    textShader->incrementReferenceCount();
}

// The child transform, with the camera and everything else in the tree, is
// the Entity's to delete: deleting it here as well would free it twice.
MY_Scene_Base::~MY_Scene_Base() {
    // The layer and the joystick are never added to the tree, so the scene deletes them itself.
    delete uiLayer;
    delete joystick;
    baseShader->decrementAndDelete();
    textShader->decrementAndDelete();
}

void MY_Scene_Base::enableDebug() {
    // One switch for both the layer's physics debug drawing and the transform indicators;
    // disableDebug turns both off with mode 0.
    uiLayer->debugDrawer->setDebugMode(debugDrawMode);
    orva::drawTransformIndicators = true;
}

void MY_Scene_Base::disableDebug() {
    uiLayer->debugDrawer->setDebugMode(0);
    orva::drawTransformIndicators = false;
}

void MY_Scene_Base::update(Step* step) {
    joystick->update(step);
    int width = 0;
    int height = 0;
    // Without a window the size stays 0 by 0 and the layer is sized to nothing.
    if (orva::window != nullptr) {
        glfwGetFramebufferSize(orva::window, &width, &height);
    }
    // Sized before the scene update and updated after it, so the layer works with this frame's
    // window size.
    uiLayer->resize(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
    Scene::update(step);
    uiLayer->update(step);
}

void MY_Scene_Base::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    const glm::vec4& c = renderOptions->clearColour;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Scene::render(matrixStack, renderOptions);
}

void MY_Scene_Base::load() {
    // The tree loads before the layer; unload takes them down in the opposite order, with the flag
    // tracking the tree.
    childTransform->load();
    loaded = true;
    uiLayer->load();
}

void MY_Scene_Base::unload() {
    uiLayer->unload();
    childTransform->unload();
    loaded = false;
}
