#pragma once

#include "assets/Asset.h"

#include <cstddef>
#include <string>
#include <vector>

class MeshInterface;

// One kind of building the player can place: its price, its effects on the
// tower's stats, its placement flags, its build-panel text and the meshes it
// may appear in. Meshes and textures are looked up in the main scenario.
class AssetBuilding : public Asset {
public:
    // One counted reference held on each; every variant carries the first listed texture.
    std::vector<MeshInterface*> meshes;
    bool support;
    bool empty;
    bool aerial;
    float capacity;
    float cost;
    float weight;
    // The effect lines, an empty line, then the entry's own text.
    std::string description;
    float foodGen = 0.0f;
    float moneyGen = 0.0f;
    float moraleGen = 0.0f;

    // Each variant is a copy of its mesh, so what a few lines of JSON may ask
    // for is bounded: the mesh ids one building lists, and the variants of all
    // definitions, which count to the game's mesh budgets.
    static constexpr std::size_t maxListedMeshes = 64;

    AssetBuilding(Json::Value json, Scenario* scenario);
    ~AssetBuilding() override;

    static AssetBuilding* create(Json::Value json, Scenario* scenario);

    // The build panel's text: one line per effect (cost and weight as the player
    // loses or gains money and buoyancy), an empty line, then text.
    static std::string describeEffects(float cost, float weight, float capacity, float foodGen, float moraleGen,
                                       float moneyGen, const std::string& text);

    void load() override;
    void unload() override;

private:
    // What the variants hold.
    MeshShares shares;

    void readGenerators(const Json::Value& json, const std::string& where);
    void buildVariants(const Json::Value& json, const std::string& where);
};
