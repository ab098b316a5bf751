#pragma once

#include "app/Game.h"

#include <array>

class Scene_Splash;

// A game that, like the tower game, inserts no splash scenes.
class SplashlessGame : public Game {
public:
    using Game::Game;
    void insertSplashScenes() override {}
};

// A plain splash showing a one-colour RGBA picture of width x height pixels on a
// black ground, with the engine's fallback sound. Needs a current GL context.
Scene_Splash* testSplash(Game* game, unsigned width, unsigned height, std::array<std::uint8_t, 4> colour,
                         float durationSeconds);
