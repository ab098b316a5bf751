#pragma once

#include "LogCapture.h"
#include "ScratchDir.h"
#include "TestSplash.h"
#include "XServerTurn.h"

#include "app/Engine.h"

#include <gtest/gtest.h>

// The engine started as the game starts it, on the X server's turn, in a
// scratch folder with the log captured, and a splashless game ready to loop on
// one scene, a FirstScene made for it, under "game".
template <typename FirstScene>
class RunningGameTest : public testing::Test {
protected:
    XServerTurn turn;
    ScratchDir folder;
    LogCapture log;
    Game* game = nullptr;
    FirstScene* scene = nullptr;

    void SetUp() override {
        orva::initialize();
        game = new SplashlessGame("game", nullptr, true);
        scene = new FirstScene(game);
        game->scenes["game"] = scene;
        game->currentScene = scene;
        game->init();
    }

    void TearDown() override { shutDown(); }

    // Deletes the game and takes the engine down; for a test that looks at
    // what is left, before TearDown.
    void shutDown() {
        if (game != nullptr) {
            delete game;
            game = nullptr;
            orva::destruct();
        }
    }
};
