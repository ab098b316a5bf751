/*
 * Shows a splash screen: a logo centred on a coloured background, faded in and out over a set time
 * while a sound plays, before handing over to the next scene. The constructor builds an MVP,
 * texture and alpha shader, an orthographic camera, a textured plane and a Timeout. The Timeout's
 * start event loads the picture and plays the sound, its progress events drive setAlpha through
 * fadeAlpha, and its completion calls handOver. update fits the camera and logo to the framebuffer
 * and lets Enter or a left click finish early.
 */
#include "splash/Scene_Splash.h"

#include "audio/OpenAL_Sound.h"
#include "core/Event.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/RenderOptions.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

Scene_Splash::Scene_Splash(Game* game, Texture* logoTexture, OpenAL_Sound* sound, float durationSeconds, float red,
                           float green, float blue)
    : Scene(game), backgroundColour{red, green, blue}, sound(sound), logoTexture(logoTexture) {
    shader = new ComponentShaderBase(true);
    alphaComponent = new ShaderComponentAlpha(shader, 0.0f);
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->components.push_back(alphaComponent);
    shader->compileShader();
    shader->name = "Splash Scene base shader";

    // update replaces these zero extents with the framebuffer size whenever the framebuffer has
    // pixels.
    camera = new OrthographicCamera(0.0f, 0.0f, 0.0f, 0.0f, -1000.0f, 1000.0f);
    childTransform->addChild(camera);
    cameras.push_back(camera);
    activeCamera = camera;
    camera->name = "Splash Scene ortho cam";

    logo = new MeshEntity(MeshFactory::getPlaneMesh(0.5f, 0.5f, true), shader, true);
    childTransform->addChild(logo);
    logo->mesh->pushTexture(logoTexture);

    // handOver may be empty, in which case completion does nothing; nextScene is read when the
    // timer completes, not now.
    timeout = new Timeout(durationSeconds, [this](orva::Event*) {
        if (handOver) {
            handOver(nextScene);
        }
    });
    // A progress event without a progress value counts as 0, which gives alpha 0.
    timeout->eventManager->addEventListener("progress", [this](orva::Event* e) { setAlpha(fadeAlpha(progressOf(e))); });
    timeout->eventManager->addEventListener("start", [this](orva::Event*) {
        this->logoTexture->load();
        const unsigned pictureWidth = this->logoTexture->width;
        const unsigned pictureHeight = this->logoTexture->height;
        // A picture without pixels has no proportions: 0, and it is not drawn.
        logoAspect = pictureWidth != 0 && pictureHeight != 0
                         ? static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight)
                         : 0.0f;
        this->sound->play(false);
    });
    // Delivered only once this scene is updated, that is once it is the current one.
    timeout->start();
    childTransform->addChild(timeout, false);

    // These references are released in the destructor.
    sound->incrementReferenceCount();
    logoTexture->incrementReferenceCount();
    shader->incrementReferenceCount();
}

Scene_Splash::~Scene_Splash() {
    sound->decrementAndDelete();
    logoTexture->decrementAndDelete();
    // The logo's own reference keeps the shader until the scene's tree goes.
    shader->decrementAndDelete();
}

// Linear ramps over the first and last tenth: progress 0.05 gives 0.5, 0.1 and 0.9 give 1, and
// 0.95 gives 0.5.
float Scene_Splash::fadeAlpha(float progress) {
    if (progress <= 0.1f) {
        return 10.0f * progress;
    }
    if (progress >= 0.9f) {
        return 10.0f * (1.0f - progress);
    }
    return 1.0f;
}

float Scene_Splash::progressOf(orva::Event* e) {
    auto found = e->floatData.find("progress");
    return found != e->floatData.end() ? found->second : 0.0f;
}

// Example: v 2 gives the first two vertices v 2 and the other two v 3, so the plane spans one
// texture height starting at 2; it assumes the plane has at least four vertices.
void Scene_Splash::setLogoRow(float v) {
    MeshInterface* plane = logo->mesh;
    plane->vertices[0].v = v;
    plane->vertices[1].v = v;
    plane->vertices[2].v = v + 1.0f;
    plane->vertices[3].v = v + 1.0f;
    plane->dirty = true;
}

// Follows the components' rule of setting isDirty after changing a value, and marks the shader as
// well.
void Scene_Splash::setAlpha(float alpha) {
    alphaComponent->alpha = alpha;
    alphaComponent->isDirty = true;
    shader->makeDirty();
}

void Scene_Splash::update(Step* step) {
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    if (orva::window != nullptr) {
        glfwGetFramebufferSize(orva::window, &framebufferWidth, &framebufferHeight);
    }
    const float w = static_cast<float>(framebufferWidth);
    const float h = static_cast<float>(framebufferHeight);
    // A minimised window (or none) has no pixels: the camera and the logo
    // keep their last sizes, which would otherwise divide by zero, and
    // nothing is drawn.
    frameEmpty = framebufferWidth <= 0 || framebufferHeight <= 0;
    if (!frameEmpty) {
        camera->left = 0.0f;
        camera->bottom = 0.0f;
        camera->right = w;
        camera->top = h;
    }

    if (logo != nullptr && !frameEmpty && logoAspect > 0.0f) {
        // The whole picture in the window, proportions kept, centred.
        float logoWidth = h * logoAspect;
        float logoHeight = h;
        // Example on 1920 by 1080: aspect 1 fits the height at 1080 by 1080; aspect 4 exceeds
        // 16/9, so the logo is 1920 by 480. Both are centred at 960, 540.
        if (logoAspect > w / h) {
            logoWidth = w;
            logoHeight = w / logoAspect;
        }
        logo->childTransform->scale(logoWidth, logoHeight, 1.0f, false);
        logo->childTransform->translate(w / 2.0f, h / 2.0f, 0.0f, false);
    }

    if (skipArmed && (keyboard->keyJustReleased(GLFW_KEY_ENTER) || mouse->leftJustReleased())) {
        sound->stop();
        // The timer below delivers it in this same update, which requests the switch.
        timeout->eventManager->triggerEvent("complete");
    }
    // Armed only after the first update, so a release seen during that first update does not skip.
    skipArmed = true;

    Scene::update(step);
}

void Scene_Splash::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible || frameEmpty) {
        return;
    }
    if (logo != nullptr) {
        logo->setVisible(logoAspect > 0.0f);
    }
    // The colour is stored in the render options and also cleared here, with depth and stencil,
    // before the tree draws.
    renderOptions->clearColour = glm::vec4(backgroundColour[0], backgroundColour[1], backgroundColour[2], 1.0f);
    glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Scene::render(matrixStack, renderOptions);
}

void Scene_Splash::load() {
    if (!loaded) {
        // The loaded flag keeps a repeated load from loading the shader and the tree twice.
        shader->load();
        childTransform->load();
    }
    loaded = true;
}

void Scene_Splash::unload() {
    if (loaded) {
        shader->unload();
        childTransform->unload();
    }
    loaded = false;
}
