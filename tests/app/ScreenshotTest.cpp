#include "FailingAllocations.h"
#include "GameWindowTest.h"
#include "LogCapture.h"
#include "ProbeNode.h"
#include "RunningGameTest.h"
#include "ScratchDir.h"
#include "TestSplash.h"
#include "X11Window.h"

#include "app/Engine.h"
#include "core/FileUtils.h"
#include "app/Game.h"
#include "core/Keyboard.h"
#include "core/Step.h"
#include "core/StringUtils.h"
#include "core/Transform.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/Scene.h"

#include <GLFW/glfw3.h>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <stb/stb_image.h>
#include <string>
#include <vector>

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// Clears the top half of the frame red and the bottom half blue, with no camera needed.
class TwoToneScene : public Scene {
public:
    explicit TwoToneScene(Game* game) : Scene(game) {}

    void render(MatrixStack*, RenderOptions*) override {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 64, 32);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 32, 64, 32);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

class ScreenshotTest : public GameWindowTest {
protected:
    ScratchDir scratch;
    LogCapture log;
    Keyboard& keyboard = Keyboard::getInstance();
    std::vector<std::string> journal;

    void SetUp() override {
        GameWindowTest::SetUp();
        orva::createDirectory("data");
        orva::createDirectory("data/screenshots");
        orva::createDirectory("data/images");
        useScene(new TwoToneScene(game));
    }

    // One step of the loop as far as screenshots care: update, draw, end of step.
    void step(double timestamp) {
        orva::lastTimestamp = timestamp;
        game->update(&orva::step);
        game->draw(nullptr);
        keyboard.update(&orva::step);
    }
};

} // namespace

// The file holds the frame just drawn, top row first, even though the back
// buffer is undefined once the frame is swapped.
TEST_F(ScreenshotTest, F12WritesOnePngOfTheFrameTopRowFirst) {
    keyboard.keyDownListener(GLFW_KEY_F12);
    step(2.25);

    const std::vector<std::string> files = filesIn("data/screenshots");
    ASSERT_EQ(files.size(), 1u);
    const std::string& file = files[0];
    EXPECT_EQ(file.substr(file.size() - 9), "_2250.png") << file;
    EXPECT_TRUE(log.contains(Log::Level::Info, "Screenshot \"data/screenshots/" + file + "\" saved"));

    int w = 0;
    int h = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(("data/screenshots/" + file).c_str(), &w, &h, &channels, 4), stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    const unsigned char* top = pixels.get();
    const unsigned char* bottom = pixels.get() + static_cast<std::size_t>(h - 1) * w * 4;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
}

TEST_F(ScreenshotTest, HoldingF12WritesNoMoreAndAFreshPressWritesAgain) {
    keyboard.keyDownListener(GLFW_KEY_F12);
    step(1.0);
    step(2.0);
    step(3.0);
    EXPECT_EQ(filesIn("data/screenshots").size(), 1u);

    keyboard.keyUpListener(GLFW_KEY_F12);
    step(4.0);
    keyboard.keyDownListener(GLFW_KEY_F12);
    step(5.0);
    EXPECT_EQ(filesIn("data/screenshots").size(), 2u);
}

// A request waits for the next frame drawn; a pass that switches scenes draws none.
TEST_F(ScreenshotTest, ARequestIsWrittenByTheNextDraw) {
    Game::takeScreenshot(width, height);
    EXPECT_TRUE(filesIn("data/screenshots").empty());
    game->draw(nullptr);
    EXPECT_EQ(filesIn("data/screenshots").size(), 1u);
    game->draw(nullptr);
    EXPECT_EQ(filesIn("data/screenshots").size(), 1u);
}

// A shot never replaces a file of its name in data/screenshots; a file of
// that name anywhere else (beside the working folder, where the name once led
// through data/images) does not stop it.
TEST_F(ScreenshotTest, AFileOfTheSameNameInTheScreenshotsFolderIsKeptAndSkipsTheShot) {
    for (const char* folder : {"game", "game/data", "game/data/images", "game/data/screenshots", "screenshots"}) {
        ASSERT_TRUE(orva::createDirectory(folder)) << folder;
    }
    ASSERT_EQ(chdir("game"), 0);
    orva::lastTimestamp = 3.5;
    // Asks for a shot once prepare has made what the test needs for its name,
    // which holds the second of the request: a try that straddles two seconds
    // is repeated. The name, or "" when no try kept to one second.
    const auto shoot = [&](void (*prepare)(const std::string& name)) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (const std::string& written : filesIn("data/screenshots")) {
                unlink(("data/screenshots/" + written).c_str());
            }
            log.clear();
            const std::string name = orva::dateTimeString() + "_3500.png";
            prepare(name);
            Game::takeScreenshot(width, height);
            game->draw(nullptr);
            if (orva::dateTimeString() + "_3500.png" == name) {
                return name;
            }
        }
        return std::string();
    };

    const std::string beside = shoot([](const std::string& name) {
        ASSERT_TRUE(orva::createFile("../screenshots/" + name));
    });
    ASSERT_FALSE(beside.empty());
    EXPECT_EQ(filesIn("data/screenshots"), std::vector<std::string>{beside});
    EXPECT_EQ(log.texts(Log::Level::Info),
              std::vector<std::string>{"Screenshot \"data/screenshots/" + beside + "\" saved"});

    const std::string kept = shoot([](const std::string& name) {
        std::FILE* players = std::fopen(("data/screenshots/" + name).c_str(), "w");
        ASSERT_NE(players, nullptr);
        std::fputs("the player's own", players);
        std::fclose(players);
    });
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(filesIn("data/screenshots"), std::vector<std::string>{kept});
    std::FILE* file = std::fopen(("data/screenshots/" + kept).c_str(), "r");
    ASSERT_NE(file, nullptr);
    char content[64] = {};
    EXPECT_EQ(std::string(content, std::fread(content, 1, sizeof content, file)), "the player's own");
    std::fclose(file);
    EXPECT_TRUE(log.entries().empty());

    // A link of the name that leads nowhere (as a file the game may not read
    // would): the shot is not written through it, and the player is told.
    const std::string linked = shoot([](const std::string& name) {
        ASSERT_EQ(symlink("../elsewhere.png", ("data/screenshots/" + name).c_str()), 0);
    });
    ASSERT_FALSE(linked.empty());
    struct stat entry {};
    ASSERT_EQ(lstat(("data/screenshots/" + linked).c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
    EXPECT_FALSE(std::filesystem::exists("data/elsewhere.png"));
    const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Screenshot not saved: something is already there under the name \"data/screenshots/" +
                               linked + "\", and it was left as it is; take the shot again for a new name.");
    ASSERT_EQ(chdir(".."), 0);
}

// A scene stepped without a window (as tools and tests do) has no frame to
// shoot: F12 is passed over, and the tree is updated as ever.
TEST_F(ScreenshotTest, F12WithoutAWindowTakesNoShotAndStillUpdatesTheTree) {
    auto* probe = new ProbeNode(&journal);
    game->currentScene->childTransform->addChild(probe, false);
    orva::window = nullptr;
    keyboard.keyDownListener(GLFW_KEY_F12);
    game->currentScene->update(&orva::step);
    EXPECT_EQ(journal, std::vector<std::string>{"update"});

    orva::window = window;
    game->draw(nullptr);
    EXPECT_TRUE(filesIn("data/screenshots").empty());
}

// A shot that cannot be written is a warning naming the path; the game goes on
// (BadSettingsTest has the other ways a folder can refuse it).
TEST_F(ScreenshotTest, AFailedWriteIsAWarningNotASave) {
    orva::lastTimestamp = 7.0;
    rmdir("data/screenshots");
    Game::takeScreenshot(width, height);
    game->draw(nullptr);
    EXPECT_TRUE(log.texts(Log::Level::Info).empty());
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Screenshot not saved: \"data/screenshots/", 0), 0u) << warnings[0];
}

TEST_F(ScreenshotTest, CaptureReadsTheCurrentFrameBufferBottomRowFirst) {
    game->currentScene->render(nullptr, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::unique_ptr<ProgrammaticTexture> shot(Game::captureScreenshot(3, 64));
    EXPECT_EQ(shot->name, "Screenshot");
    EXPECT_EQ(shot->channels, 4u);
    EXPECT_EQ(shot->numPixels, 3u * 64u);
    EXPECT_EQ(shot->numBytes, 3u * 64u * 4u);
    EXPECT_EQ(shot->data[2], 255);                      // bottom row: blue
    EXPECT_EQ(shot->data[(63 * 3) * 4], 255);           // top row: red
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
}

TEST_F(ScreenshotTest, AShotWithoutMemoryIsReportedAndNothingIsWritten) {
    game->currentScene->render(nullptr, nullptr);
    std::unique_ptr<ProgrammaticTexture> shot;
    {
        FailingAllocations failing;
        shot.reset(Game::captureScreenshot(37, 23));
        EXPECT_EQ(failing.refused(), 1);
    }
    EXPECT_EQ(shot->data, nullptr);
    EXPECT_EQ(shot->numBytes, 0u);
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"Screenshot of 37 x 23 pixels could not be allocated."});

    log.clear();
    orva::lastTimestamp = 3.0;
    Game::takeScreenshot(width, height);
    {
        FailingAllocations failing;
        game->draw(nullptr);
    }
    EXPECT_TRUE(filesIn("data/screenshots").empty());
    EXPECT_TRUE(log.texts(Log::Level::Info).empty());
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"Screenshot of 64 x 64 pixels could not be allocated."});
}

using RunningGameScreenshot = RunningGameTest<TwoToneScene>;

// The whole way from the X server's key event through the loop to the file.
TEST_F(RunningGameScreenshot, F12WritesThePictureOnScreen) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(orva::window, &width, &height);

    // The key is held for a few steps, as a player's press is; the step after
    // the last one leaves time for the shot's frame to be drawn.
    std::uint64_t pressedAt = 0;
    for (int pass = 0; pass < 100000000 && orva::step.cycles < pressedAt + 10; ++pass) {
        game->runLoopPass();
        if (pressedAt == 0 && orva::step.cycles > 2) {
            sendKey(orva::window, XK_F12, KeyPress);
            pressedAt = orva::step.cycles;
        } else if (pressedAt != 0 && orva::step.cycles == pressedAt + 5) {
            sendKey(orva::window, XK_F12, KeyRelease);
        }
    }
    const std::vector<std::string> files = filesIn("data/screenshots");
    ASSERT_EQ(files.size(), 1u);

    int w = 0;
    int h = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(("data/screenshots/" + files[0]).c_str(), &w, &h, &channels, 4), stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // The scene paints the window's lower left 64 x 64 pixels: blue below red.
    const auto at = [&](int x, int yFromBottom) {
        return pixels.get() + (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 4;
    };
    EXPECT_EQ(at(10, 10)[2], 255);
    EXPECT_EQ(at(10, 10)[0], 0);
    EXPECT_EQ(at(10, 50)[0], 255);
    EXPECT_EQ(at(10, 50)[2], 0);
}

// Quick taps of F12, each press sent with its release as a quick key press
// arrives, a few steps apart: every tap writes its own shot.
TEST_F(RunningGameScreenshot, EveryTapOfF12WritesAShot) {
    const std::vector<std::uint64_t> tapSteps = {3, 8, 13, 18, 23};
    std::size_t taps = 0;
    for (int pass = 0; pass < 100000000 && orva::step.cycles < 30; ++pass) {
        game->runLoopPass();
        if (taps < tapSteps.size() && orva::step.cycles >= tapSteps[taps]) {
            sendKey(orva::window, XK_F12, KeyPress);
            sendKey(orva::window, XK_F12, KeyRelease);
            ++taps;
        }
    }
    EXPECT_EQ(filesIn("data/screenshots").size(), tapSteps.size());
}
