#pragma once

#include "core/NodeContent.h"
#include "core/NodeResource.h"

#include <functional>
#include <json/value.h>
#include <map>
#include <string>
#include <vector>

namespace Json {
class Reader;
}

class Asset;
class AssetAudio;
class AssetFont;
class AssetMesh;
class AssetTexture;
class AssetTextureSampler;

namespace orva {
class Event;
class EventManager;
} // namespace orva

// One JSON file of assets, filed by type and id. Typed look-ups never return
// null once the engine's default assets exist. Never released by counting: the
// resource manager deletes it.
class Scenario : public virtual NodeContent, public virtual NodeResource {
public:
    using ConditionImplementations = std::map<std::string, std::function<bool(orva::Event*)>>;

    // Not owned; null unless a game supplies conversation conditions.
    ConditionImplementations* conditionImplementations = nullptr;
    // The scenario's variable store. Owned.
    orva::Event* variables;
    // The scenario's own events. Owned.
    orva::EventManager* eventManager;
    // The file, relative to the working directory.
    std::string src;
    Json::Value root;
    // Type name -> id -> asset. Owns the assets.
    std::map<std::string, std::map<std::string, Asset*>> assets;
    // Shared by the whole process; made by the first scenario, deleted by
    // destructDefaultAssets at engine shut-down.
    static AssetTexture* defaultTexture;
    static AssetTextureSampler* defaultTextureSampler;
    static AssetAudio* defaultAudio;
    static AssetFont* defaultFont;
    static AssetMesh* defaultMesh;
    // The five in creation order: texture, sampler, audio, font, mesh.
    static std::vector<Asset*> defaultAssets;

    explicit Scenario(const std::string& src);
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;
    ~Scenario() override;

    // Null after a warning when the type or the id is missing.
    Asset* getAsset(const std::string& type, const std::string& id);
    // The same without a word, for callers that name the miss themselves.
    Asset* findAsset(const std::string& type, const std::string& id) const;
    AssetTexture* getTexture(const std::string& id);
    AssetAudio* getAudio(const std::string& id);
    AssetFont* getFont(const std::string& id);
    // A miss is an error, not a warning: the game cannot stand in for a shape.
    AssetMesh* getMesh(const std::string& id);

    void load() override;
    void unload() override;

    // Deletes the defaults, the mesh first; the static pointers keep their values.
    static void destructDefaultAssets();

private:
    void createDefaultAssets(Json::Reader& reader);
    void readAssets();
    // Files the asset under its type and id; the one it displaces is deleted.
    void fileAsset(Asset* asset);
};
