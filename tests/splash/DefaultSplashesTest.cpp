#include "AssetFolders.h"
#include "GLContext.h"
#include "TestSplash.h"

#include "audio/NodeOpenAL.h"
#include "core/Configuration.h"
#include "core/Platform.h"
#include "app/Game.h"
#include "core/Step.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "shaders/ShaderComponentAlpha.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "splash/Scene_Splash.h"
#include "splash/Scene_Splash_Engine.h"
#include "splash/Scene_Splash_MarrowKite.h"

#include <GLFW/glfw3.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game's first scene: all green.
class GreenScene : public Scene {
public:
    int updates = 0;
    explicit GreenScene(Game* game) : Scene(game) {}
    void update(Step* step) override {
        ++updates;
        Scene::update(step);
    }
    void render(MatrixStack*, RenderOptions*) override {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

// A splash picture at an eighth of its size, as its third mipmap level holds it: each texel the mean of
// an 8 x 8 block, colour and alpha averaged apart. Rows first to last, four doubles a texel.
struct Eighth {
    int width = 0;
    int height = 0;
    std::vector<double> rgba;
};

Eighth eighthOf(const std::string& file) {
    int w = 0;
    int h = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> picture(stbi_load(file.c_str(), &w, &h, &channels, 4),
                                                            stbi_image_free);
    Eighth eighth;
    EXPECT_NE(picture, nullptr) << file;
    if (picture == nullptr) {
        return eighth;
    }
    eighth.width = w / 8;
    eighth.height = h / 8;
    eighth.rgba.assign(static_cast<std::size_t>(eighth.width) * eighth.height * 4, 0.0);
    for (int y = 0; y < eighth.height * 8; ++y) {
        for (int x = 0; x < eighth.width * 8; ++x) {
            const unsigned char* p = picture.get() + (static_cast<std::size_t>(y) * w + x) * 4;
            double* texel = &eighth.rgba[(static_cast<std::size_t>(y / 8) * eighth.width + x / 8) * 4];
            for (int c = 0; c < 4; ++c) {
                texel[c] += p[c] / 64.0;
            }
        }
    }
    return eighth;
}

// The frame a splash should show in a window of the eighth's size over black: the picture from texture
// row v at the top, rows filtered linearly, times the splash's alpha. Bottom row first, RGB.
std::vector<double> expectedFrame(const Eighth& picture, float v, float alpha, bool repeat) {
    const int w = picture.width;
    const int h = picture.height;
    std::vector<double> frame(static_cast<std::size_t>(w) * h * 3, 0.0);
    const auto texel = [&](int row, int x, int c) {
        row = repeat ? ((row % h) + h) % h : std::clamp(row, 0, h - 1);
        return picture.rgba[(static_cast<std::size_t>(row) * w + x) * 4 + c];
    };
    for (int fromTop = 0; fromTop < h; ++fromTop) {
        const double t = (v + (fromTop + 0.5) / h) * h - 0.5;
        const int below = static_cast<int>(std::floor(t));
        const double share = t - below;
        for (int x = 0; x < w; ++x) {
            double rgba[4];
            for (int c = 0; c < 4; ++c) {
                rgba[c] = texel(below, x, c) * (1 - share) + texel(below + 1, x, c) * share;
            }
            const std::size_t at = (static_cast<std::size_t>(h - 1 - fromTop) * w + x) * 3;
            for (int c = 0; c < 3; ++c) {
                frame[at + c] = rgba[c] * rgba[3] / 255.0 * alpha;
            }
        }
    }
    return frame;
}

struct Likeness {
    // The brightness the frame shows the picture at, fitted over all pixels.
    double gain;
    // Mean distance per channel, in levels, after that gain.
    double meanError;
};

Likeness compare(const std::vector<std::uint8_t>& shown, const std::vector<double>& expected) {
    double shownDotExpected = 0;
    double expectedSquared = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        shownDotExpected += shown[i / 3 * 4 + i % 3] * expected[i];
        expectedSquared += expected[i] * expected[i];
    }
    const double gain = expectedSquared > 0 ? shownDotExpected / expectedSquared : 0;
    double error = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        error += std::fabs(shown[i / 3 * 4 + i % 3] - gain * expected[i]);
    }
    return {gain, error / expected.size()};
}

// A window an eighth of the splash pictures' size, the engine's files at hand, and a fake clock at 60
// steps a second; the configured texture filters are the engine's defaults.
class DefaultSplashesTest : public ::testing::Test {
protected:
    static constexpr int width = 240;
    static constexpr int height = 135;
    GLFWwindow* window = nullptr;
    AssetFolders folders;
    Game* game = nullptr;
    GreenScene* first = nullptr;

    void SetUp() override {
        requireGLContextWindow(width, height, &window);
        orva::window = window;
        orva::timeSource = fakeClock;
        orva::config.fps = 60.0;
        orva::config.scaleModeMagDefault = GL_LINEAR;
        orva::config.scaleModeMinDefault = GL_LINEAR_MIPMAP_LINEAR;
        fakeNow = 0.0;
    }

    void TearDown() override {
        delete game;
        Transform::releaseIndicator();
        orva::closeDevice();
        orva::window = nullptr;
        if (window != nullptr) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }

    template <typename G>
    void makeGame() {
        game = new G("game", nullptr, true);
        first = new GreenScene(game);
        game->scenes["game"] = first;
        game->currentScene = first;
        game->init();
    }

    void pass() {
        game->runLoopPass();
        fakeNow += 1.0 / 60.0 + 1e-9;
    }

    // The frame the last pass drew, drawn again, since the swap leaves the back buffer undefined.
    std::vector<std::uint8_t> shownFrame() {
        MatrixStack matrixStack;
        RenderOptions renderOptions;
        glViewport(0, 0, width, height);
        renderOptions.viewPortWidth = width;
        renderOptions.viewPortHeight = height;
        game->currentScene->render(&matrixStack, &renderOptions);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        return data;
    }

    static float progressOf(Scene* scene) {
        const Timeout* timeout = static_cast<Scene_Splash*>(scene)->timeout;
        return static_cast<float>(timeout->elapsedSeconds / timeout->targetSeconds);
    }
};

TEST_F(DefaultSplashesTest, ShowsTheEngineSplashThenTheMakerSplashThenTheFirstScene) {
    makeGame<Game>();
    ASSERT_EQ(game->scenes.size(), 3u);
    auto* engine = dynamic_cast<Scene_Splash_Engine*>(game->scenes.at("SCENE_SPLASH1"));
    auto* maker = dynamic_cast<Scene_Splash_MarrowKite*>(game->scenes.at("SCENE_SPLASH2"));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(engine->nextScene, "SCENE_SPLASH2");
    EXPECT_EQ(maker->nextScene, "game");
    EXPECT_EQ(game->currentScene, engine);

    const Eighth enginePicture = eighthOf("assets/engine basics/splash-engine.png");
    const Eighth makerPicture = eighthOf("assets/engine basics/splash-marrowkite.png");
    ASSERT_EQ(enginePicture.width, width);
    ASSERT_EQ(enginePicture.height, height);
    ASSERT_EQ(makerPicture.width, width);
    ASSERT_EQ(makerPicture.height, height);
    std::vector<std::uint8_t> engineShown;
    std::vector<std::uint8_t> makerShown;
    std::vector<double> engineLogo;
    std::vector<double> makerLogo;
    std::vector<std::string> order;
    for (int passes = 0; passes < 1200 && first->updates == 0; ++passes) {
        pass();
        if (order.empty() || order.back() != game->currentSceneKey) {
            order.push_back(game->currentSceneKey);
        }
        // Both pictures rest in place, fully shown: the engine's from 0.6 to 0.7, the maker's about 0.5.
        // The flicker and the jitter are taken as the splash set them for this frame.
        if (game->currentScene == engine && engineShown.empty() && progressOf(engine) >= 0.65f) {
            engineShown = shownFrame();
            const float v = engine->logo->mesh->vertices[0].v;
            const float alpha = engine->alphaComponent->alpha;
            EXPECT_NEAR(v, -50.0f, 0.005f);
            EXPECT_NEAR(alpha, 0.95f, 0.051f);
            engineLogo = expectedFrame(enginePicture, v, alpha, true);
        }
        if (game->currentScene == maker && makerShown.empty() && progressOf(maker) >= 0.5f) {
            makerShown = shownFrame();
            const float v = maker->logo->mesh->vertices[0].v;
            const float alpha = maker->alphaComponent->alpha;
            EXPECT_NEAR(v, 0.0f, 0.005f);
            EXPECT_EQ(alpha, 1.0f);
            makerLogo = expectedFrame(makerPicture, v, alpha, false);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SCENE_SPLASH1", "SCENE_SPLASH2", "game"}));
    ASSERT_EQ(first->updates, 1);
    EXPECT_EQ(game->scenes.size(), 1u);

    ASSERT_FALSE(engineShown.empty());
    ASSERT_FALSE(makerShown.empty());
    const Likeness engineLikeness = compare(engineShown, engineLogo);
    const Likeness makerLikeness = compare(makerShown, makerLogo);
    // Each frame is its picture, fitted, in place and faded as the splash says, and not the other one.
    for (const Likeness& likeness : {engineLikeness, makerLikeness}) {
        EXPECT_NEAR(likeness.gain, 1.0, 0.02);
        EXPECT_LT(likeness.meanError, 0.5);
    }
    EXPECT_GT(compare(engineShown, makerLogo).meanError, 3.0);
    EXPECT_GT(compare(makerShown, engineLogo).meanError, 3.0);

    pass();
    const std::vector<std::uint8_t> gameShown = shownFrame();
    EXPECT_EQ(gameShown[(height / 2 * width + width / 2) * 4 + 1], 255);
}

TEST_F(DefaultSplashesTest, AGameThatInsertsNoSplashesStartsInItsFirstScene) {
    makeGame<SplashlessGame>();
    EXPECT_EQ(game->splashCount, 0);
    EXPECT_EQ(game->scenes.size(), 1u);
    EXPECT_EQ(game->currentSceneKey, "game");
    pass();
    EXPECT_EQ(first->updates, 1);
    const std::vector<std::uint8_t> shown = shownFrame();
    EXPECT_EQ(shown[(height / 2 * width + width / 2) * 4 + 1], 255);
}

} // namespace
