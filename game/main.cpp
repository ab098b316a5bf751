#include "core/Engine.h"
#include "core/Game.h"
#include "core/Log.h"
#include "rendering/Scene.h"

#include <cstdint>

// Asks hybrid-graphics drivers for the discrete GPU; it has no effect on Linux.
extern "C" {
__attribute__((visibility("default"))) std::uint32_t NvOptimusEnablement = 1;
}

int main() {
    Log::throwOnError = true;
    orva::initialize();

    // The tower game's own game object takes this place once it exists.
    Game* game = new Game("game", nullptr, true);
    Scene* scene = new Scene(game);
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
