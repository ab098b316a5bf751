#include "MemoryFile.h"
#include "ScratchFolder.h"
#include "TargetEntries.h"

#include "AssetBuilding.h"
#include "MY_ResourceManager.h"

#include "assets/Asset.h"
#include "assets/Scenario.h"
#include "core/Budget.h"

#include <cstdint>

namespace fuzz {

namespace {

// Once per process: the game's asset types but "mesh", whose entries make GL
// meshes (a context the fuzzer has not) or end the program on a missing file;
// OBJ files have a target of their own. The main scenario the building
// definitions look their meshes up in is built once, empty, and with it the
// engine's default assets; the default mesh is refused by a budget of no
// meshes, so it makes no GL mesh either.
void prepareScenarios() {
    if (MY_ResourceManager::scenario != nullptr) {
        return;
    }
    enterScratchFolder();
    Asset::typeRegistry.erase("mesh");
    if (Asset::typeRegistry.count("building") == 0) {
        Asset::registerType("building", AssetBuilding::create);
    }
    const char main[] = "{\"assets\": []}";
    writeScratchFile("assets/scenario.json", reinterpret_cast<const std::uint8_t*>(main), sizeof(main) - 1);
    orva::Budget& meshes = orva::meshBudget();
    const std::uint64_t meshLimit = meshes.limit;
    meshes.limit = 0;
    MY_ResourceManager::scenario = new Scenario("assets/scenario.json");
    meshes.limit = meshLimit;
}

} // namespace

// A scenario file as start-up meets it, "assets/scenario.json" and
// "assets/buildings.json" alike: parsed, every entry made by its type's
// factory and held to the scenario's budgets, then loaded and unloaded as the
// resource manager does. Entries name files of the scratch folder.
int fuzzScenario(const std::uint8_t* data, std::size_t size) {
    prepareScenarios();
    const MemoryFile file(data, size);
    Scenario scenario(file.path());
    scenario.load();
    scenario.unload();
    return 0;
}

} // namespace fuzz
