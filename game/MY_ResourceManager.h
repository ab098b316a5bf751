#pragma once

#include "assets/ResourceManager.h"

#include <string>

class AssetBuilding;
class Scenario;

// The game's resources: registers the "building" asset type, builds the main
// scenario and the building definitions, and loads them; deleting it unloads
// and deletes both.
class MY_ResourceManager : public ResourceManager {
public:
    // "assets/scenario.json": every typed look-up of the game is made here,
    // those of the building definitions included.
    static Scenario* scenario;
    // "assets/buildings.json": the building definitions.
    static Scenario* buildings;

    MY_ResourceManager();
    ~MY_ResourceManager() override;

    // Null, after the scenario's warning, when no building has that id.
    static AssetBuilding* getBuilding(const std::string& id);
};
