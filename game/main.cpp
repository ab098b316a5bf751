#include "app/Engine.h"
#include "app/Game.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "rendering/PerspectiveCamera.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"

#include <GL/glew.h>
#include <cstdint>

// Asks hybrid-graphics drivers for the discrete GPU; it has no effect on Linux.
extern "C" {
__attribute__((visibility("default"))) std::uint32_t NvOptimusEnablement = 1;
}

namespace {

// Until the tower game's own scenes exist: a camera and a cleared frame.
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

// Until the tower game's own game object exists; like it, it opens straight
// into its scene without splash scenes.
class PlaceholderGame : public Game {
public:
    PlaceholderGame() : Game("game", nullptr, true) {}
    void insertSplashScenes() override {}
};

} // namespace

int main() {
    Log::throwOnError = true;
    orva::initialize();

    Game* game = new PlaceholderGame();
    Scene* scene = new EmptyScene(game);
    game->scenes["game"] = scene;
    game->currentScene = scene;
    game->init();
    while (game->isRunning) {
        game->runLoopPass();
    }
    delete game;

    orva::destruct();
    return 0;
}
