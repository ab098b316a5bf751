#include "MY_ResourceManager.h"

#include "AssetBuilding.h"

#include "assets/Asset.h"
#include "assets/Scenario.h"

Scenario* MY_ResourceManager::scenario = nullptr;
Scenario* MY_ResourceManager::buildings = nullptr;

MY_ResourceManager::MY_ResourceManager() {
    Asset::registerType("building", AssetBuilding::create);
    scenario = new Scenario("assets/scenario.json");
    // Only now: the definitions find their meshes and textures in the main scenario.
    buildings = new Scenario("assets/buildings.json");
    resources.push_back(scenario);
    resources.push_back(buildings);
    load();
}

MY_ResourceManager::~MY_ResourceManager() {
    unload();
    destruct();
    // The scenarios went with the list.
    scenario = nullptr;
    buildings = nullptr;
}

AssetBuilding* MY_ResourceManager::getBuilding(const std::string& id) {
    if (buildings == nullptr) {
        return nullptr;
    }
    return dynamic_cast<AssetBuilding*>(buildings->getAsset("building", id));
}
