#include "AssetFolders.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "TestSplash.h"

#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"
#include "app/Game.h"
#include "core/Configuration.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Scene.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentAlpha.h"
#include "splash/Scene_Splash.h"
#include "splash/Scene_Splash_Engine.h"
#include "splash/Scene_Splash_MarrowKite.h"

#include <AL/al.h>
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

namespace {

ALint stateOf(OpenAL_Sound* sound) {
    ALint state = 0;
    alGetSourcei(sound->source->sourceId, AL_SOURCE_STATE, &state);
    return state;
}

class SplashSceneTest : public SplashTest {
protected:
    // Inserts the splash into the chain in front of "game" and makes the chain current.
    Scene_Splash* chained(Scene_Splash* splash) {
        game->insertSplashScene(splash);
        game->init();
        return splash;
    }

    // The v texture coordinate of each corner of the logo's plane.
    static std::vector<float> rows(Scene_Splash* splash) {
        std::vector<float> v;
        for (const Vertex& vertex : splash->logo->mesh->vertices) {
            v.push_back(vertex.v);
        }
        return v;
    }
};

TEST_F(SplashSceneTest, LogoFillsTheWindowKeepingItsProportionsCentred) {
    struct Case {
        const char* name;
        int windowWidth, windowHeight;
        unsigned pictureWidth, pictureHeight;
        float logoWidth, logoHeight;
        // Window pixels on the logo and beside it, in the bands of background.
        std::vector<std::array<int, 2>> onLogo, beside;
    };
    const std::vector<Case> cases = {
        {"square logo, window twice as wide", 128, 64, 4, 4, 64, 64, {{64, 32}, {35, 5}, {92, 58}}, {{20, 32}, {108, 32}}},
        {"logo wider than the window", 64, 64, 4, 2, 64, 32, {{32, 32}, {2, 20}, {61, 44}}, {{32, 8}, {32, 56}}},
        {"same proportions", 64, 128, 2, 4, 64, 128, {{32, 64}, {1, 1}, {62, 126}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glfwSetWindowSize(window, c.windowWidth, c.windowHeight);
        int w = 0;
        int h = 0;
        for (int tries = 0; tries < 100 && (w != c.windowWidth || h != c.windowHeight); ++tries) {
            glfwWaitEventsTimeout(0.01);
            glfwGetFramebufferSize(window, &w, &h);
        }
        ASSERT_EQ(w, c.windowWidth);
        ASSERT_EQ(h, c.windowHeight);
        // The driver takes up the drawable's new size at the next swap.
        glfwSwapBuffers(window);

        Scene_Splash* splash = testSplash(game, c.pictureWidth, c.pictureHeight, {255, 0, 0, 255}, 10.0f);
        updateBy(splash, 0.0); // the start loads the picture
        EXPECT_FLOAT_EQ(splash->logoAspect, static_cast<float>(c.pictureWidth) / c.pictureHeight);
        updateBy(splash, 0.0);
        EXPECT_EQ(splash->camera->right, static_cast<float>(w));
        EXPECT_EQ(splash->camera->top, static_cast<float>(h));
        EXPECT_EQ(splash->logo->childTransform->scaleVector, glm::vec3(c.logoWidth, c.logoHeight, 1.0f));
        EXPECT_EQ(splash->logo->childTransform->translationVector, glm::vec3(w / 2.0f, h / 2.0f, 0.0f));

        progress(splash, 0.5f);
        render(splash, w, h);
        for (const auto& at : c.onLogo) {
            const auto rgba = pixel(at[0], at[1]);
            EXPECT_EQ(rgba[0], 255) << "at " << at[0] << ", " << at[1];
            EXPECT_EQ(rgba[2], 0) << "at " << at[0] << ", " << at[1];
        }
        for (const auto& at : c.beside) {
            const auto rgba = pixel(at[0], at[1]);
            EXPECT_EQ(rgba[0], 0) << "at " << at[0] << ", " << at[1];
        }
        delete splash;
    }
}

TEST_F(SplashSceneTest, ProgressListenersWriteFadeAndAnimation) {
    AssetFolders folders;
    const float flicker = 0.099f;
    const float jitter = 0.0049f;

    Scene_Splash* base = testSplash(game, 1, 1, {255, 255, 255, 255}, 1.0f);
    base->alphaComponent->isDirty = false;
    base->shader->isDirty = false;
    progress(base, 0.05f);
    EXPECT_FLOAT_EQ(base->alphaComponent->alpha, 0.5f);
    EXPECT_TRUE(base->alphaComponent->isDirty);
    EXPECT_TRUE(base->shader->isDirty);
    progress(base, 0.95f);
    EXPECT_NEAR(base->alphaComponent->alpha, 0.5f, 1e-5f);
    // The base scene does not move its picture.
    EXPECT_EQ(rows(base), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    delete base;

    // The engine splash replaces the fade: at 0.2 it would be 1.
    auto* engine = new Scene_Splash_Engine(game);
    for (float p : {0.2f, 0.65f, 0.95f}) {
        SCOPED_TRACE(p);
        engine->logo->mesh->dirty = false;
        progress(engine, p);
        EXPECT_LE(engine->alphaComponent->alpha, Scene_Splash_Engine::alphaAt(p));
        EXPECT_GE(engine->alphaComponent->alpha, Scene_Splash_Engine::alphaAt(p) - flicker);
        const std::vector<float> v = rows(engine);
        EXPECT_GE(v[0], Scene_Splash_Engine::rollAt(p));
        EXPECT_LE(v[0], Scene_Splash_Engine::rollAt(p) + jitter);
        EXPECT_EQ(v[1], v[0]);
        EXPECT_EQ(v[2], v[0] + 1.0f);
        EXPECT_EQ(v[3], v[0] + 1.0f);
        EXPECT_TRUE(engine->logo->mesh->dirty);
    }
    delete engine;

    // The maker splash keeps the fade and slides its picture, clamped.
    auto* maker = new Scene_Splash_MarrowKite(game);
    EXPECT_EQ(maker->logo->mesh->wrapMode, GL_CLAMP);
    progress(maker, 0.05f);
    EXPECT_FLOAT_EQ(maker->alphaComponent->alpha, 0.5f);
    progress(maker, 0.1f);
    EXPECT_FLOAT_EQ(maker->alphaComponent->alpha, 1.0f);
    const float e = Scene_Splash_MarrowKite::slideAt(0.1f);
    EXPECT_EQ(rows(maker), (std::vector<float>{e, e, e + 1.0f, e + 1.0f}));
    delete maker;
}

TEST_F(SplashSceneTest, StartLoadsThePictureAndPlaysTheSoundAndCompletionSwitches) {
    Scene_Splash* splash = chained(testSplash(game, 4, 2, {255, 255, 255, 255}, 1.0f));
    EXPECT_EQ(splash->nextScene, "game");
    EXPECT_FALSE(splash->logoTexture->loaded);
    EXPECT_FLOAT_EQ(splash->logoAspect, 1.0f);

    updateBy(splash, 0.0);
    EXPECT_TRUE(splash->logoTexture->loaded);
    EXPECT_FLOAT_EQ(splash->logoAspect, 2.0f);
    EXPECT_EQ(stateOf(splash->sound), AL_PLAYING);

    // Time is up in this update; its "complete" is delivered at the next.
    updateBy(splash, 1.0);
    EXPECT_FALSE(game->switchingScene);
    updateBy(splash, 0.0);
    EXPECT_TRUE(game->switchingScene);
    EXPECT_EQ(game->newSceneKey, "game");
    EXPECT_TRUE(game->deleteOldScene);
}

TEST_F(SplashSceneTest, ASplashWithNowhereToGoStaysWhenItEnds) {
    struct Case {
        const char* name;
        bool inserted;
        const char* warning;
    };
    // Inserted but never chained to a scene (no init), its next scene is empty.
    const std::vector<Case> cases = {
        {"inserted without a next scene", true, "Scene \"\" does not exist, newSceneKey is now null"},
        {"never inserted", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Scene_Splash* splash = testSplash(game, 1, 1, {255, 255, 255, 255}, 1.0f);
        if (c.inserted) {
            game->insertSplashScene(splash);
        }
        EXPECT_EQ(splash->nextScene, "");
        updateBy(splash, 1.0);
        updateBy(splash, 0.0);
        updateBy(splash, 0.0);
        EXPECT_FALSE(game->switchingScene);
        EXPECT_EQ(game->currentScene, first);
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.contains(Log::Level::Warning, c.warning));
        }
        if (!c.inserted) {
            delete splash;
        }
    }
}

// Drives the whole loop with a fake clock, as the player sees it.
class SplashSkipTest : public SplashSceneTest {
protected:
    void SetUp() override {
        SplashSceneTest::SetUp();
        orva::timeSource = fakeClock;
        orva::config.fps = 60.0;
        fakeNow = 0.0;
    }

    void pass() {
        game->runLoopPass();
        fakeNow += 1.0 / 60.0 + 1e-9;
    }
};

TEST_F(SplashSkipTest, EachReleaseOfEnterOrTheButtonSkipsOneSplash) {
    game->insertSplashScene(testSplash(game, 1, 1, {255, 255, 255, 255}, 10.0f));
    game->insertSplashScene(testSplash(game, 1, 1, {255, 255, 255, 255}, 10.0f));
    game->init();
    Keyboard& keyboard = Keyboard::getInstance();
    Mouse& mouse = Mouse::getInstance();

    pass();
    auto* one = static_cast<Scene_Splash*>(game->currentScene);
    ASSERT_EQ(game->currentSceneKey, "SCENE_SPLASH1");
    OpenAL_Sound* sound = one->sound;
    sound->incrementReferenceCount(); // outlives the splash, to be looked at
    EXPECT_EQ(stateOf(sound), AL_PLAYING);

    // A tap within one poll: the press in this step, the release in the next.
    keyboard.keyDownListener(GLFW_KEY_ENTER);
    keyboard.keyUpListener(GLFW_KEY_ENTER);
    pass();
    EXPECT_EQ(game->currentSceneKey, "SCENE_SPLASH1") << "the press alone skips nothing";
    pass();
    EXPECT_EQ(game->currentSceneKey, "SCENE_SPLASH2");
    EXPECT_EQ(game->scenes.count("SCENE_SPLASH1"), 0u);
    EXPECT_EQ(stateOf(sound), AL_STOPPED);
    sound->decrementAndDelete();

    // The switching pass leaves the release in place; the next splash must not take it for its own.
    ASSERT_TRUE(keyboard.keyJustReleased(GLFW_KEY_ENTER));
    pass();
    EXPECT_EQ(game->currentSceneKey, "SCENE_SPLASH2");
    EXPECT_FALSE(game->switchingScene);

    pass();
    EXPECT_EQ(game->currentSceneKey, "SCENE_SPLASH2");
    mouse.mouseDownListener(GLFW_MOUSE_BUTTON_LEFT);
    mouse.mouseUpListener(GLFW_MOUSE_BUTTON_LEFT);
    pass();
    EXPECT_EQ(game->currentSceneKey, "SCENE_SPLASH2");
    pass();
    EXPECT_EQ(game->currentSceneKey, "game");
    EXPECT_EQ(game->currentScene, first);
    EXPECT_EQ(game->scenes.size(), 1u);
}

} // namespace
