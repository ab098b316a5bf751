#pragma once

#include "core/NodeContent.h"
#include "core/NodeResource.h"
#include "rendering/MeshAmount.h"

#include <cstdint>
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
    // What the pictures of the filed assets take once decoded, their sounds
    // decoded and their font files.
    std::uint64_t decodedPictureBytes = 0;
    std::uint64_t decodedSoundBytes = 0;
    std::uint64_t fontFileBytes = 0;
    // The meshes the filed assets hold (mesh entries' shapes, building
    // definitions' variants) and the bytes of their vertices and indices.
    std::uint64_t meshCount = 0;
    std::uint64_t meshBytes = 0;

    // The most a scenario's pictures may take once decoded: many times what the
    // game ships, so a file of a few thousand entries naming one picture cannot
    // take the program past its memory. An entry that would pass it is refused.
    static constexpr std::uint64_t maxPictureBytes = std::uint64_t{512} << 20;
    // The same for sounds, decoded whole when their entries are made, and for
    // font files, each entry holding its own copy: checked before the file is
    // decoded or read. A sound past it plays silent; a font's entry is refused.
    // Tests make them small; the game never changes them.
    static std::uint64_t maxSoundBytes;
    static std::uint64_t maxFontFileBytes;
    // The same for meshes, each with GL objects of its own and its vertices and
    // indices kept in memory and on the card: weighed before an OBJ file is
    // parsed or a variant copied. The entry that would pass either is refused.
    static constexpr std::uint64_t maxMeshes = 4096;
    static std::uint64_t maxMeshBytes;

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

    // For entries being made, before they decode or read their files: what the
    // scenario's sounds may still take, and whether a font file of that many
    // bytes fits beside the others.
    std::uint64_t soundBytesLeft() const;
    bool fontFileFits(std::uint64_t bytes) const;
    bool meshesFit(const MeshAmount& more) const;
    // Warns, naming the entry, that its sound of neededBytes (0 when its header
    // gave no length) would take the scenario's sounds past maxSoundBytes.
    void warnSoundPastBudget(const Asset& asset, std::uint64_t neededBytes) const;

private:
    void createDefaultAssets(Json::Reader& reader);
    void readAssets();
    void fileAsset(Asset* asset);
    // Adds what a filed asset holds to the totals, or takes it off.
    void count(const Asset& asset, bool filed);
    // False, with an error naming the entry, when the asset's pictures, font
    // file or meshes would take the scenario past their budget.
    bool admit(const Asset& asset) const;
};
