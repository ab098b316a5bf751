/*
 * Runs the real game without showing a window, driven entirely by the test. start() fills a fresh
 * assets folder with links to the shipped files, optionally replacing the stats with a scripted
 * version, writes a config, swaps in a fake engine clock, then creates an invisible window, the
 * resource manager and the game; TearDown() undoes all of this in reverse order. step() moves time
 * forward by hand and carries out scene switches the way the main loop would, and click(),
 * frame(), finishTutorial() and the turn runners are all built on it. cellOnScreen() maps a grid
 * cell to window pixels, and messages(), imageOf() and pixel() read back what the game shows.
 */
#include "TowerGameFixture.h"

#include "Floor.h"
#include "MY_Game.h"
#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "app/Engine.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/Keyboard.h"
#include "core/MatrixStack.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Step.h"
#include "core/Timeout.h"
#include "rendering/DrawState.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Plane.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"
#include "rendering/Texture.h"
#include "ui/TextArea.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <filesystem>
#include <sstream>

// Tests lengthen the turn by replacing the 17 characters "\"tickDuration\": 2", so that exact text
// must stay here.
const char* const scriptedStats = R"({
    "tickDuration": 2,
    "bg": {"r": 0.2, "g": 0.4, "b": 0.6},
    "startingResources": {"money": 100, "morale": 50, "food": 10, "weight": 0, "capacity": 0, "tenants": 2,
                          "floors": 2},
    "caravans": {"delay": 2},
    "tickMultipliers": {"money": 1, "morale": 1, "food": 1, "weight": 0.05},
    "floodedWeight": 0.5,
    "statChanges": {"tenant": {"morale": 1, "food": 2, "money": 3, "moraleGen": -0.5, "foodGen": -1,
                               "moneyGen": 1, "weight": 0.25}}
})";

namespace {

// Nothing changes this value, so the engine's clock reads 0; the time the game sees comes from
// step() writing it into orva::step.
double fakeTime = 0.0;
double fakeClock() {
    return fakeTime;
}

// Holds the engine's own clock between start() and TearDown() so it can be put back.
orva::TimeSource realClock = nullptr;

} // namespace

void TowerGameTest::start(const std::string& statsJson, unsigned seed) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(TOWER_SOURCE_DIR) / "assets";
    // A test may play several games, each from a fresh folder.
    fs::remove_all("assets");
    fs::remove_all("data");
    fs::create_directories("assets");
    for (const auto& entry : fs::directory_iterator(shipped)) {
        const std::string name = entry.path().filename().string();
        // With scripted stats given, the shipped stats file is not linked; a fresh file is written
        // in its place instead.
        if (name == "stats.json" && !statsJson.empty()) {
            continue;
        }
        fs::create_symlink(entry.path(), fs::path("assets") / name);
    }
    if (!statsJson.empty()) {
        folder.write("assets/stats.json", statsJson);
    }
    folder.write("data/config.json", "{\"resolution\": {\"x\": " + std::to_string(windowWidth) + ", \"y\": " +
                                         std::to_string(windowHeight) + "}, \"rngSeed\": " + std::to_string(seed) +
                                         ", \"fps\": 60}");
    // The clock is swapped before the engine starts, so the engine never reads the real time.
    realClock = orva::timeSource;
    orva::timeSource = fakeClock;
    // Never shown: a mapped window would take the X server's focus from tests
    // that drive their own windows with it. Start-up keeps the hint.
    glfwInit();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // The game's own initialization is used when the fixture asks for it; otherwise the engine
    // starts with no minimum window size.
    if (gamesSmallestWindow) {
        MY_Game::initializeEngine();
    } else {
        orva::minimumWindowSize = {};
        orva::initialize();
    }
    // Created in this order and deleted in reverse in TearDown(): the game first, then the
    // resources.
    resources = new MY_ResourceManager();
    game = new MY_Game();
    game->init();
    started = true;
}

void TowerGameTest::TearDown() {
    // A test that fails before start() has nothing to destroy.
    if (!started) {
        return;
    }
    delete game;
    delete resources;
    orva::destruct();
    orva::timeSource = realClock;
    game = nullptr;
    resources = nullptr;
    started = false;
}

MY_Scene_Main* TowerGameTest::scene() const {
    return static_cast<MY_Scene_Main*>(game->currentScene);
}

// The clock adds up every step, and all of the engine's timestamps are set from it, so timeouts
// see time advance even though the engine's clock stays fixed.
void TowerGameTest::step(double seconds) {
    clock += seconds;
    orva::step.deltaTime = seconds;
    orva::step.time = clock;
    orva::step.lastTimestamp = clock;
    orva::lastTimestamp = clock;
    ++orva::step.cycles;
    game->update(&orva::step);
    // No draw pass runs here, so a requested scene switch is carried out after update; without
    // this the game would keep its old scene.
    if (game->switchingScene) {
        // As the loop carries a switch out, in place of the pass's draw.
        if (game->deleteOldScene) {
            delete game->currentScene;
            game->scenes.erase(game->currentSceneKey);
        }
        game->currentSceneKey = game->newSceneKey;
        game->currentScene = game->scenes.at(game->currentSceneKey);
        game->switchingScene = false;
        game->newSceneKey = "";
    }
    // Input devices update after the game has seen this step's state.
    Keyboard::getInstance().update(&orva::step);
    Mouse::getInstance().update(&orva::step);
}

void TowerGameTest::steps(int count, double seconds) {
    for (int i = 0; i < count; ++i) {
        step(seconds);
    }
}

// Draws like the game does but never swaps buffers, and glFinish waits until drawing has finished,
// so pixel() can read the back buffer.
void TowerGameTest::frame(double seconds) {
    step(seconds);
    // As Game::draw, but the picture stays in the back buffer to be read.
    MatrixStack matrixStack;
    RenderOptions options;
    glViewport(0, 0, windowWidth, windowHeight);
    options.viewPortWidth = windowWidth;
    options.viewPortHeight = windowHeight;
    DrawState::reset();
    for (Shader* shader : Shader::allShaders) {
        if (shader->hasProgram()) {
            DrawState::useProgram(shader->programId);
            options.shader = shader;
            shader->clean(&matrixStack, &options, nullptr);
        }
    }
    options.shader = nullptr;
    game->currentScene->render(&matrixStack, &options);
    glFinish();
}

// Press and release fall in separate steps, two steps apart, after two steps spent hovering, then
// three steps let the result show.
void TowerGameTest::click(double x, double y) {
    Mouse& mouse = Mouse::getInstance();
    mouse.mouseX = x;
    mouse.mouseY = y;
    steps(2);
    mouse.mouseDownListener(0);
    steps(2);
    mouse.mouseUpListener(0);
    steps(3);
}

void TowerGameTest::finishTutorial() {
    // Each of the three clicks in the centre of the window turns one tutorial page.
    for (int page = 0; page < 3; ++page) {
        click(windowWidth * 0.5, windowHeight * 0.5);
    }
}

glm::vec3 TowerGameTest::cellOnScreen(int x, int z) {
    MY_Scene_Main* s = scene();
    // Example: cell (3, 3) lies at world position (0.5, height, 0.5), because cells are centred on
    // the middle of a 6 by 6 grid.
    const float height = static_cast<float>(s->floorsFlooded + static_cast<int>(s->viewedFloor)) + s->foundationHeight;
    const glm::vec3 world(static_cast<float>(x) - 2.5f, height, static_cast<float>(z) - 2.5f);
    const int viewWidth = MY_Scene_Main::viewWidth(windowWidth);
    const glm::vec3 onView = s->gameCamera->worldToScreen(world, glm::uvec2(viewWidth, windowHeight));
    // The game view starts to the right of the panel, so the x coordinate is shifted by the
    // panel's width.
    return glm::vec3(onView.x + MY_Scene_Main::panelWidth, onView.y, 0.0f);
}

void TowerGameTest::runQueuedSteps() {
    MY_Scene_Main* s = scene();
    // Runs at most 1000 steps of 0.25 s and stops early once the turn's timeout is no longer
    // active.
    for (int i = 0; i < 1000 && !s->turnSteps.empty() && s->tickTimeout->active; ++i) {
        step(0.25);
    }
}

void TowerGameTest::playTurn() {
    MY_Scene_Main* s = scene();
    const int trips = s->trips;
    // Waits until the trip count changes, for at most 100000 steps, then works through the queued
    // turn steps as runQueuedSteps does.
    for (int i = 0; i < 100000 && s->trips == trips && s->tickTimeout->active; ++i) {
        step(0.25);
    }
    for (int i = 0; i < 1000 && !s->turnSteps.empty() && s->tickTimeout->active; ++i) {
        step(0.25);
    }
}

std::vector<std::wstring> TowerGameTest::messages() const {
    std::vector<std::wstring> lines;
    // Splits the message log into lines, one line per entry.
    std::wistringstream text(scene()->messageLog->getText());
    for (std::wstring line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string TowerGameTest::imageOf(NodeUI* element) const {
    const std::vector<Texture*>& textures = element->background->mesh->textures;
    // Returns a description of the count, not a name, unless the element has exactly one texture;
    // the name is found by comparing texture pointers.
    if (textures.size() != 1) {
        return "(" + std::to_string(textures.size()) + " textures)";
    }
    for (const auto& entry : MY_ResourceManager::scenario->assets["texture"]) {
        if (static_cast<AssetTexture*>(entry.second)->texture == textures.front()) {
            return entry.first;
        }
    }
    return "(unknown)";
}

// Reads one RGBA pixel from the back buffer, with y counted from the bottom as in GL; it is meant
// to be called after frame().
std::array<std::uint8_t, 4> TowerGameTest::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
