#pragma once

#include "rendering/Scene.h"

#include <functional>
#include <string>

class ComponentShaderBase;
class MeshEntity;
class OpenAL_Sound;
class OrthographicCamera;
class ShaderComponentAlpha;
class Texture;
class Timeout;

namespace orva {
class Event;
}

// A scene shown before the game's first scene: one logo picture fitted into the
// window on a plain background, with a sound, faded by its timer's progress. It
// hands over to nextScene when the timer completes or the player skips it with
// Enter or the left mouse button.
class Scene_Splash : public Scene {
public:
    float backgroundColour[3];
    MeshEntity* logo;
    // One counted reference each on the sound, the picture and the shader.
    OpenAL_Sound* sound;
    Texture* logoTexture;
    ComponentShaderBase* shader;
    ShaderComponentAlpha* alphaComponent;
    OrthographicCamera* camera;
    Timeout* timeout;
    // Width over height of the picture; 1 until it is loaded, 0 for a picture
    // without pixels, which is then not drawn.
    float logoAspect = 1.0f;
    std::string nextScene;
    // Asks the game to switch to a scene and delete this one. The game that
    // chains the splash sets it; without it the splash stays when it ends.
    std::function<void(const std::string& key)> handOver;

    // Needs a current GL context: the logo's plane and shader are loaded at once.
    Scene_Splash(Game* game, Texture* logoTexture, OpenAL_Sound* sound, float durationSeconds, float red,
                 float green, float blue);
    ~Scene_Splash() override;

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;

    // The base fade: in over the first tenth of the progress, out over the last.
    static float fadeAlpha(float progress);
    // The "progress" value of a timer event, 0 when it carries none.
    static float progressOf(orva::Event* e);

protected:
    // Shows the picture from texture row v at the plane's top to v + 1 at its bottom.
    void setLogoRow(float v);
    void setAlpha(float alpha);

private:
    // Set after the first update: releases seen then belong to the pass that
    // switched to this splash, which the previous splash has acted on already.
    bool skipArmed = false;
    // The frame buffer had no pixels at the last update: nothing is drawn. Set
    // until the first update, whose size the camera has not seen yet.
    bool frameEmpty = true;
};
