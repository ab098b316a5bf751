#pragma once

#include "GLContext.h"

#include "app/Engine.h"
#include "app/Game.h"
#include "core/Transform.h"
#include "rendering/Scene.h"

// A game drawing into the test window, which it reaches through orva::window.
class GameWindowTest : public GLContextTest {
protected:
    Game* game = nullptr;

    void SetUp() override {
        GLContextTest::SetUp();
        orva::window = window;
        game = new Game("only", nullptr, true);
    }

    void TearDown() override {
        delete game;
        Transform::releaseIndicator();
        orva::window = nullptr;
        GLContextTest::TearDown();
    }

    // Makes scene the game's one scene and its current one.
    void useScene(Scene* scene) {
        game->scenes["only"] = scene;
        game->currentScene = scene;
    }
};
