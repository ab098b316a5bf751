// The engine's loop over an empty scene, started like the game (configuration,
// window, context) in the working folder, until SIGTERM or SIGINT. On the way
// out it prints how often it stepped and drew; the script that starts it reads
// its CPU time from outside. The rates are counted from the first step after
// the settling time given as the argument (seconds, 2 by default), when the
// backlog of start-up time has been worked off.
#include "app/Engine.h"
#include "app/Game.h"
#include "core/Log.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/PerspectiveCamera.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"

#include <GL/glew.h>
#include <csignal>
#include <cstdlib>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// A camera and a cleared frame.
class EmptyScene : public Scene {
public:
    explicit EmptyScene(Game* game) : Scene(game) {
        auto* camera = new PerspectiveCamera();
        childTransform->addChild(camera, false);
        cameras.push_back(camera);
        activeCamera = camera;
    }

    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override {
        const glm::vec4& c = renderOptions->clearColour;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Scene::render(matrixStack, renderOptions);
    }
};

// Counts the steps and draws after the settling time.
class CountingGame : public Game {
public:
    double settle;
    double start = -1.0;
    double firstStep = -1.0;
    double lastStep = 0.0;
    long steps = 0;
    long draws = 0;

    explicit CountingGame(double settle) : Game("idle", nullptr, true), settle(settle) {}

    void update(Step* step) override {
        const double now = orva::currentTime();
        if (start < 0.0) {
            start = now;
        }
        if (now - start >= settle) {
            if (firstStep < 0.0) {
                firstStep = now;
            } else {
                ++steps;
            }
            lastStep = now;
        }
        Game::update(step);
    }
    void draw(Scene* scene) override {
        if (firstStep >= 0.0 && lastStep > firstStep) {
            ++draws;
        }
        Game::draw(scene);
    }
};

} // namespace

int main(int argc, char** argv) {
    const double settle = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    Log::throwOnError = true;
    orva::initialize();

    auto* game = new CountingGame(settle);
    Scene* scene = new EmptyScene(game);
    game->scenes["idle"] = scene;
    game->currentScene = scene;
    game->init();
    while (game->isRunning && stopRequested == 0) {
        game->runLoopPass();
    }
    const double seconds = game->lastStep - game->firstStep;
    std::printf("idle loop: %ld steps and %ld draws in %.2f s after settling: %.2f steps/s, %.2f draws/s\n",
                game->steps, game->draws, seconds, seconds > 0.0 ? game->steps / seconds : 0.0,
                seconds > 0.0 ? game->draws / seconds : 0.0);
    std::fflush(stdout);
    delete game;
    orva::destruct();
    return 0;
}
