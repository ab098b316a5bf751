#include "MY_Game.h"
#include "MY_ResourceManager.h"
#include "WorkingFolder.h"

#include "app/Engine.h"
#include "core/Log.h"
#include "core/StandardStreams.h"

#include <cstdint>

// Asks hybrid-graphics drivers for the discrete GPU; it has no effect on Linux.
extern "C" {
__attribute__((visibility("default"))) std::uint32_t NvOptimusEnablement = 1;
}

int main() {
    // Before anything opens a descriptor: started with standard error closed,
    // the game's X connection would take its number and get its messages.
    orva::repairStandardStreams();

    // Before anything is written: started elsewhere, the game would leave a
    // stray data/ folder behind and fail on its first file.
    const std::string problem = tower::workingFolderProblem();
    if (!problem.empty()) {
        orva::exitWithError(problem);
    }

    Log::throwOnError = true;
    MY_Game::initializeEngine();

    auto* resources = new MY_ResourceManager();
    auto* game = new MY_Game();
    game->init();
    while (game->isRunning) {
        game->runLoopPass();
    }

    delete game;
    delete resources;
    orva::destruct();
    return 0;
}
