#pragma once

#include "rendering/Scene.h"

#include <string>

// A scene shown before the game's first scene; it hands over to nextScene when done.
class Scene_Splash : public Scene {
public:
    std::string nextScene;

    explicit Scene_Splash(Game* game);
};
