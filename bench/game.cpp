// Frame times of the tower game's scene at the configured window size (the
// script asks for 1920 x 1080) with a scripted tower of ten floors, viewed
// from the top floor. A frame is what the loop does in one step: the step
// record, the event poll, the game's update, the draw and the buffer swap,
// with the swap interval 0. Prints the median and 95th-percentile frame times
// and the peak resident memory, then the median again without the water and
// without the water at a quarter of the pixels, to show where the frame goes,
// and the GL calls of one frame. With GAME_SHOTS set to a folder it times
// nothing: it plays both screens at a fixed step on a fixed clock and writes
// them there as PNG files, the same pictures run after run, for comparing the
// look before and after a change.
#include "Floor.h"
#include "MY_Game.h"
#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "BenchWindow.h"
#include "GLCallCounter.h"

#include "app/Engine.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Step.h"
#include "core/Timeout.h"
#include "rendering/MeshEntity.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <stb/stb_image_write.h>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void frame(Game& game) {
    orva::updateStep();
    glfwPollEvents();
    game.update(&orva::step);
    game.draw(nullptr);
}

// One frame with its GL calls counted: the total, then the draws, clears and program changes.
std::string countedFrame(Game& game) {
    GLCallCounter::begin();
    frame(game);
    GLCallCounter::end();
    std::string text = std::to_string(GLCallCounter::total()) + " calls";
    for (const auto& call : GLCallCounter::calls()) {
        if (call.first.rfind("glDraw", 0) == 0 || call.first == "glClear" || call.first == "glUseProgram" ||
            call.first == "glGenerateMipmap") {
            text += ", " + call.first + " " + std::to_string(call.second);
        }
    }
    return text;
}

// Steps the game on a clock that moves 1/60 s a frame from a fixed start, so
// every run shows the same moment.
void fixedFrames(Game& game, int count) {
    static int frames = 0;
    for (int i = 0; i < count; ++i) {
        glfwSetTime(10.0 + static_cast<double>(frames++) / 60.0);
        frame(game);
    }
}

// Writes the frame just shown as a PNG file, top row first: Mesa's software
// renderer keeps the back buffer after the swap.
void writeShot(const std::string& path) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(orva::window, &width, &height);
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<long>(rowBytes) * y, rowBytes,
                    flipped.begin() + static_cast<long>(rowBytes) * (height - 1 - y));
    }
    if (stbi_write_png(path.c_str(), width, height, 3, flipped.data(), static_cast<int>(rowBytes)) == 0) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        std::exit(1);
    }
}

// Ten floors, each carried by supports and furnished, with balloons on the
// rims; stocks high enough that nothing floods or leaves while it is measured.
void buildTower(MY_Scene_Main* scene) {
    scene->money = 1.0e6f;
    const char* furniture[] = {"room", "supplies", "foodcourt", "room"};
    for (int floor = 0; scene->floors.size() < 10; ++floor) {
        for (int x = 1; x <= 4; ++x) {
            for (int z = 1; z <= 4; ++z) {
                const bool pillar = (x + z) % 2 == 0;
                const std::string type = pillar ? "support" : furniture[(x * 4 + z) % 4];
                scene->placeBuilding(type, glm::ivec3(x, floor, z), false);
            }
        }
        for (int i = 1; i <= 4; ++i) {
            scene->placeBuilding("balloon", glm::ivec3(i, floor, 0), false);
            scene->placeBuilding("balloon", glm::ivec3(0, floor, i), false);
        }
        scene->placeBuilding("stairs", glm::ivec3(5, floor, 5), false);
        if (static_cast<int>(scene->floors.size()) <= floor + 1) {
            std::fprintf(stderr, "floor %d added no floor\n", floor);
            std::exit(1);
        }
    }
    scene->setViewedFloor(static_cast<unsigned>(scene->floors.size() - 1));
    scene->food = 1.0e6f;
    scene->morale = 1.0e6f;
    scene->weight = -1.0e6f;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    orva::initialize();
    glfwSwapInterval(0);
    auto* resources = new MY_ResourceManager();
    auto* game = new MY_Game();
    game->init();
    auto* scene = static_cast<MY_Scene_Main*>(game->currentScene);
    const char* shots = std::getenv("GAME_SHOTS");
    if (shots != nullptr) {
        fixedFrames(*game, 30);
        writeShot(std::string(shots) + "/first-screen.png");
    }
    for (int i = 0; i < 30; ++i) {
        frame(*game);
    }
    const std::string firstScreenCalls = countedFrame(*game);
    for (int page = 0; page < 3; ++page) {
        scene->nextTutorialPage();
    }
    buildTower(scene);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(orva::window, &width, &height);
    Mouse::getInstance().mouseX = 256 + (width - 256) / 2;
    Mouse::getInstance().mouseY = height / 2;
    if (shots != nullptr) {
        fixedFrames(*game, 120);
        writeShot(std::string(shots) + "/tower.png");
        scene->setViewedFloor(0);
        fixedFrames(*game, 120);
        writeShot(std::string(shots) + "/ground-floor.png");
        delete game;
        delete resources;
        orva::destruct();
        return 0;
    }

    const auto measure = [&](int count) {
        for (int i = 0; i < 30; ++i) {
            frame(*game);
        }
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double start = nowMs();
            frame(*game);
            times.push_back(nowMs() - start);
        }
        return times;
    };
    const std::vector<double> times = measure(frames);
    const std::string towerCalls = countedFrame(*game);
    scene->water->setVisible(false);
    const double withoutWater = percentile(measure(frames / 4 + 1), 0.5);
    glfwSetWindowSize(orva::window, width / 2, height / 2);
    glfwPollEvents();
    int smallWidth = 0;
    int smallHeight = 0;
    glfwGetFramebufferSize(orva::window, &smallWidth, &smallHeight);
    const double smallWithoutWater = percentile(measure(frames / 4 + 1), 0.5);
    const bool stillPlaying = game->currentScene == scene && scene->tickTimeout->active;
    const int floors = static_cast<int>(scene->floors.size());
    const int trips = scene->trips;
    delete game;
    delete resources;
    orva::destruct();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double median = percentile(times, 0.5);
    std::printf("game scene %dx%d, %d floors, %d frames (%d trips): median %.2f ms, 95th percentile %.2f ms "
                "(%.1f frames/s at the median); peak memory %.1f MiB\n",
                width, height, floors, frames, trips, median, percentile(times, 0.95), 1000.0 / median,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("median without the water %.2f ms; without the water at %dx%d %.2f ms\n", withoutWater, smallWidth,
                smallHeight, smallWithoutWater);
    std::printf("GL calls of one frame: first screen %s; tower %s\n", firstScreenCalls.c_str(), towerCalls.c_str());
    if (!stillPlaying) {
        std::fprintf(stderr, "the game ended while it was measured\n");
        return 1;
    }
    return 0;
}
