#pragma once

#include "rendering/Scene.h"

class ComponentShaderBase;
class ComponentShaderText;
class Font;
class JoystickVirtual;
class MousePerspectiveCamera;
class UILayer;

// What every screen of the game shares: a textured and a text shader, the
// game's font, a mouse-driven camera, the 2D interface layer and a virtual
// joystick played on the keyboard.
class MY_Scene_Base : public Scene {
public:
    // One counted reference on each shader.
    ComponentShaderBase* baseShader;
    ComponentShaderText* textShader;
    // The main scenario's "FONT"; not owned.
    Font* font;
    // Lives under the scene's child transform.
    MousePerspectiveCamera* mouseCamera;
    // Owned; sized to the window at every update.
    UILayer* uiLayer;
    // Owned.
    JoystickVirtual* joystick;

    explicit MY_Scene_Base(Game* game);
    ~MY_Scene_Base() override;

    virtual void enableDebug();
    virtual void disableDebug();

    void update(Step* step) override;
    // Clears the window and draws the 3-D tree; the interface is the subclass's to draw.
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;
};
