#pragma once

#include "GLContext.h"

#include "app/Game.h"
#include "core/Step.h"

#include <array>

class Scene;
class Scene_Splash;

// A game that, like the tower game, inserts no splash scenes.
class SplashlessGame : public Game {
public:
    using Game::Game;
    void insertSplashScenes() override {}
};

// A clock for orva::timeSource that moves only when a test moves fakeNow.
extern double fakeNow;
double fakeClock();

// A plain splash showing a one-colour RGBA picture of width x height pixels on a
// black ground, with the engine's fallback sound. Needs a current GL context.
Scene_Splash* testSplash(Game* game, unsigned width, unsigned height, std::array<std::uint8_t, 4> colour,
                         float durationSeconds);

// Splash scenes in the test window, which is orva::window, with a splashless
// game whose first scene is "game". Pictures are sampled as their pixels are,
// without mipmaps.
class SplashTest : public GLContextTest {
protected:
    Game* game = nullptr;
    Scene* first = nullptr;
    Step step;

    void SetUp() override;
    void TearDown() override;

    // One update of the splash, its timer advanced by seconds.
    void updateBy(Scene_Splash* splash, double seconds);
    // The splash's timer reports that share of its time as gone.
    static void progress(Scene_Splash* splash, float value);
    // Draws the splash into a viewport of w x h pixels.
    static void render(Scene_Splash* splash, int w, int h);
};
