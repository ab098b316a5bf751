#pragma once

#include "app/Game.h"

// The tower game: straight into its main scene, no splash screens, a hidden
// cursor and background music that fades in.
class MY_Game : public Game {
public:
    MY_Game();

    // Brings the engine up for this game (orva::initialize), holding the
    // window at least as large as the build panel beside a view of the tower,
    // so that its buttons stay within the player's reach.
    static void initializeEngine();

    // Raises the music's gain a little each step until it is full, then runs the game.
    void update(Step* step) override;
    void insertSplashScenes() override;

    // The gain the music gains per step while it fades in.
    static constexpr float fadeStep = 0.005f;
};
