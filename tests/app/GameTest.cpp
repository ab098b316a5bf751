#include "GLContext.h"
#include "LogCapture.h"
#include "RunningGameTest.h"
#include "TestSplash.h"

#include "core/Configuration.h"
#include "app/Engine.h"
#include "app/Game.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Step.h"
#include "rendering/Scene.h"
#include "rendering/Texture.h"
#include "splash/Scene_Splash.h"

#include <vector>

namespace {

double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

// Counts its updates; the game's loop is observed through it.
class CountingScene : public Scene {
public:
    int updates = 0;
    std::function<void()> onUpdate;
    explicit CountingScene(Game* game) : Scene(game) {}
    void update(Step* step) override {
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
        Scene::update(step);
    }
};

class CountingGame : public Game {
public:
    int draws = 0;
    int steps = 0;
    CountingGame() : Game("first", nullptr, true) {}
    void update(Step* step) override {
        ++steps;
        Game::update(step);
    }
    void draw(Scene* scene) override {
        ++draws;
        Game::draw(scene);
    }
};

// A real window under Xvfb, a fake clock and a 60 steps-per-second target.
class GameLoopTest : public GLContextTest {
protected:
    CountingGame* game = nullptr;
    CountingScene* first = nullptr;

    void SetUp() override {
        GLContextTest::SetUp();
        orva::window = window;
        orva::timeSource = fakeClock;
        orva::config.fps = 60.0;
        fakeNow = 0.0;
        game = new CountingGame();
        first = new CountingScene(game);
        game->scenes["first"] = first;
        game->currentScene = first;
    }
    void TearDown() override {
        delete game;
        orva::window = nullptr;
        GLContextTest::TearDown();
    }
    void passAt(double time) {
        fakeNow = time;
        game->runLoopPass();
    }
};

TEST_F(GameLoopTest, FirstPassAlwaysStepsAndLaterPassesFollowTheTarget) {
    passAt(0.0);
    EXPECT_EQ(game->steps, 1);
    EXPECT_EQ(game->draws, 1);
    EXPECT_EQ(first->updates, 1);

    // 1/120 s passes against a 1/60 s target: every second pass steps and draws.
    std::vector<int> stepsAfterPass;
    for (int i = 1; i <= 6; ++i) {
        passAt(i / 120.0 + 1e-9);
        stepsAfterPass.push_back(game->steps);
    }
    EXPECT_EQ(stepsAfterPass, (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(game->draws, game->steps);
}

TEST_F(GameLoopTest, BacklogIsWorkedOffOneStepPerPass) {
    passAt(0.0);
    // A stall of five steps' worth of time.
    passAt(5.0 / 60.0 + 1e-9);
    EXPECT_EQ(game->steps, 2);
    for (int i = 0; i < 4; ++i) {
        game->runLoopPass();
    }
    EXPECT_EQ(game->steps, 6);
    game->runLoopPass();
    EXPECT_EQ(game->steps, 6);
}

TEST_F(GameLoopTest, SwitchDuringUpdateHappensInThatPassWithoutDrawingOrClearingInput) {
    auto* second = new CountingScene(game);
    game->scenes["second"] = second;
    passAt(0.0);
    const int drawsBefore = game->draws;

    first->onUpdate = [&] {
        Keyboard::getInstance().keyDownListener(GLFW_KEY_A);
        game->switchScene("second", true);
    };
    passAt(1.0 / 60.0 + 1e-9);
    EXPECT_EQ(game->currentScene, second);
    EXPECT_EQ(game->currentSceneKey, "second");
    EXPECT_EQ(game->scenes.count("first"), 0u);
    EXPECT_EQ(game->draws, drawsBefore);
    EXPECT_TRUE(Keyboard::getInstance().keyJustPressed(GLFW_KEY_A));
    first = nullptr; // deleted by the switch

    passAt(2.0 / 60.0 + 2e-9);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(game->draws, drawsBefore + 1);
    EXPECT_FALSE(Keyboard::getInstance().keyJustPressed(GLFW_KEY_A));
}

TEST_F(GameLoopTest, SwitchRequests) {
    LogCapture log;
    auto* second = new CountingScene(game);
    game->scenes["second"] = second;

    game->switchScene("second", false);
    EXPECT_TRUE(game->switchingScene);
    EXPECT_TRUE(log.contains(Log::Level::Info, "newSceneKey: second"));

    // An unknown key cancels the pending request.
    game->switchScene("nowhere", true);
    EXPECT_FALSE(game->switchingScene);
    EXPECT_EQ(game->newSceneKey, "");
    EXPECT_TRUE(game->deleteOldScene);
    EXPECT_TRUE(log.contains(Log::Level::Warning, "Scene \"nowhere\" does not exist, newSceneKey is now null"));

    // Replacing the current scene by itself while deleting it is refused.
    game->switchScene("first", true);
    EXPECT_FALSE(game->switchingScene);
    passAt(0.0);
    EXPECT_EQ(game->currentScene, first);
    EXPECT_EQ(game->scenes.at("first"), first);
    EXPECT_EQ(first->updates, 1);

    // Switching to itself without deleting is harmless.
    game->switchScene("first", false);
    passAt(1.0 / 60.0 + 1e-9);
    EXPECT_EQ(game->currentScene, first);
}

TEST_F(GameLoopTest, LostFocusStillStepsAndDrawsButDoesNotUpdateTheScene) {
    orva::hasFocus = false;
    passAt(0.0);
    passAt(1.0 / 60.0 + 1e-9);
    EXPECT_EQ(game->steps, 2);
    EXPECT_EQ(game->draws, 2);
    EXPECT_EQ(first->updates, 0);
    EXPECT_EQ(game->frameCount, 2);
    orva::hasFocus = true;
}

TEST_F(GameLoopTest, FrameRateIsReportedOncePerSecond) {
    LogCapture log;
    game->fpsTime = 0.0;
    for (int i = 0; i <= 60; ++i) {
        passAt(i / 60.0 + 1e-9);
    }
    EXPECT_EQ(log.texts(Log::Level::Info).size() >= 1, true);
    EXPECT_TRUE(log.contains(Log::Level::Info, "61FPS"));
    EXPECT_EQ(game->frameCount, 0);
    EXPECT_DOUBLE_EQ(game->fpsTime, 1.0);
}

TEST_F(GameLoopTest, RunningEndsWhenTheWindowIsAskedToClose) {
    passAt(0.0);
    EXPECT_TRUE(game->isRunning);
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    passAt(1.0 / 60.0 + 1e-9);
    EXPECT_FALSE(game->isRunning);
}

// Builds its first scene the way a real game does, and inserts plain splash scenes.
class SplashGame : public Game {
public:
    int splashes;
    explicit SplashGame(int splashes) : Game("game", new Scene(this), true), splashes(splashes) {}
    void insertSplashScenes() override {
        for (int i = 0; i < splashes; ++i) {
            insertSplashScene(testSplash(this, 1, 1, {255, 255, 255, 255}, 1.0f));
        }
    }
};

// Splash scenes make their GL objects when they are built.
using SplashChain = GLContextTest;

TEST_F(SplashChain, ChainsSplashesInFrontOfTheFirstScene) {
    SplashGame game(2);
    game.init();
    EXPECT_EQ(game.currentSceneKey, "SCENE_SPLASH1");
    auto* one = static_cast<Scene_Splash*>(game.scenes.at("SCENE_SPLASH1"));
    auto* two = static_cast<Scene_Splash*>(game.scenes.at("SCENE_SPLASH2"));
    EXPECT_EQ(game.currentScene, one);
    EXPECT_EQ(one->nextScene, "SCENE_SPLASH2");
    EXPECT_EQ(two->nextScene, "game");
}

TEST_F(SplashChain, NoSplashesLeavesTheFirstSceneCurrent) {
    SplashGame game(0);
    Scene* first = game.currentScene;
    game.init();
    EXPECT_EQ(game.currentSceneKey, "game");
    EXPECT_EQ(game.currentScene, first);
}

// A key taken already is an error that leaves the chain as it was: the count,
// the previous splash's next scene and the scene under the key. The splash
// handed over is freed, which releases its picture.
TEST_F(SplashChain, ATakenKeyIsAnErrorAndLeavesTheChainAsItWas) {
    LogCapture log;
    SplashGame game(1);
    game.insertSplashScenes();
    auto* first = static_cast<Scene_Splash*>(game.scenes.at("SCENE_SPLASH1"));
    auto* squatter = new Scene(&game);
    game.scenes["SCENE_SPLASH2"] = squatter;

    Scene_Splash* splash = testSplash(&game, 1, 1, {255, 255, 255, 255}, 1.0f);
    Texture* picture = splash->logoTexture;
    picture->incrementReferenceCount();
    const std::int32_t held = picture->referenceCount;
    game.insertSplashScene(splash);
    EXPECT_TRUE(log.contains(Log::Level::Error,
                             "Scene with name\"SCENE_SPLASH2\" already exists, splash scene could not be inserted."));
    EXPECT_EQ(game.splashCount, 1);
    EXPECT_EQ(first->nextScene, "");
    EXPECT_EQ(game.scenes.at("SCENE_SPLASH2"), squatter);
    EXPECT_EQ(game.scenes.size(), 3u);
    EXPECT_EQ(picture->referenceCount, held - 2) << "the splash and its plane let go of the picture";
    picture->decrementAndDelete();

    // The next splash takes the next free place in the chain.
    game.scenes.erase("SCENE_SPLASH2");
    delete squatter;
    game.insertSplashScene(testSplash(&game, 1, 1, {255, 255, 255, 255}, 1.0f));
    EXPECT_EQ(game.splashCount, 2);
    EXPECT_EQ(first->nextScene, "SCENE_SPLASH2");
}

} // namespace

namespace {

// Closes the window from inside the loop after a few updates, as its close button would.
class ClosingScene : public Scene {
public:
    int updates = 0;
    explicit ClosingScene(Game* game) : Scene(game) {}
    void update(Step* step) override {
        if (++updates == 3) {
            glfwSetWindowShouldClose(orva::window, GLFW_TRUE);
        }
        Scene::update(step);
    }
};

using MainLoop = RunningGameTest<ClosingScene>;

TEST_F(MainLoop, RunsUntilTheWindowIsAskedToCloseThenShutsDown) {
    int passes = 0;
    while (game->isRunning && passes < 100000000) {
        game->runLoopPass();
        ++passes;
    }
    EXPECT_FALSE(game->isRunning);
    EXPECT_EQ(scene->updates, 3);
    // The first step of a fresh loop carries the start-up time; the rest follow the clock.
    EXPECT_GE(orva::step.cycles, 3u);
    shutDown();

    EXPECT_EQ(orva::window, nullptr);
    const auto infos = log.texts(Log::Level::Info);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(), "*** Orva Destruction ***");
    EXPECT_TRUE(log.contains(Log::Level::Info, "*** Orva Initialization ***"));
}

} // namespace
