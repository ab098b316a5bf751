/*
 * Builds a scenario from its JSON file. The first scenario constructed also makes the process-wide
 * default assets from fixed entries. Then each well-formed entry of the file's "assets" list is
 * created and filed by type and id. A malformed root, list or entry is reported and skipped rather
 * than ending the program. Typed look-ups fall back to the defaults on a miss, and the defaults
 * live outside the per-scenario map.
 */
#include "assets/Scenario.h"

#include "assets/Asset.h"
#include "assets/AssetAudio.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "core/Budget.h"
#include "core/Event.h"
#include "core/EventManager.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "core/OwnedPointers.h"

#include <json/reader.h>

AssetTexture* Scenario::defaultTexture = nullptr;
AssetTextureSampler* Scenario::defaultTextureSampler = nullptr;
AssetAudio* Scenario::defaultAudio = nullptr;
AssetFont* Scenario::defaultFont = nullptr;
AssetMesh* Scenario::defaultMesh = nullptr;
std::vector<Asset*> Scenario::defaultAssets;

namespace {

// Made only while the slot is empty, so the first scenario makes every default.
template <typename T>
void createDefault(T*& slot, T* (*factory)(Json::Value, Scenario*), const char* entryText, Json::Reader& reader,
                   Scenario* scenario) {
    // A later scenario finds the slot filled and returns before parsing, so each default is built
    // and listed in defaultAssets once per process.
    if (slot != nullptr) {
        return;
    }
    Json::Value entry;
    reader.parse(entryText, entry);
    slot = factory(entry, scenario);
    // Listed here rather than in the scenario's map, so no scenario's destructor deletes it;
    // ResourceManager loads and unloads it, and destructDefaultAssets deletes it.
    Scenario::defaultAssets.push_back(slot);
}

template <typename T>
T* lookUp(Scenario& scenario, const char* typeName, const std::string& id, const std::string& missing,
          void (*report)(const std::string&), T* fallback) {
    // The cast turns an asset filed under the type name but of another class into a miss too, so
    // the caller gets the fallback rather than a wrongly typed pointer.
    T* found = dynamic_cast<T*>(scenario.getAsset(typeName, id));
    if (found == nullptr) {
        report(missing);
        return fallback;
    }
    return found;
}

} // namespace

Scenario::Scenario(const std::string& src)
    : NodeResource(false),
      variables(new orva::Event("__VARIABLES__")),
      eventManager(new orva::EventManager()),
      src(src) {
    // The defaults are made before the file is read, so they exist even when the file cannot be
    // read or lists nothing.
    Json::Reader reader;
    createDefaultAssets(reader);
    readAssets();
}

Scenario::~Scenario() {
    for (auto& byType : assets) {
        for (auto& byId : byType.second) {
            delete byId.second;
        }
    }
    assets.clear();
    delete variables;
    delete eventManager;
}

void Scenario::createDefaultAssets(Json::Reader& reader) {
    // Each default goes through the same factory a file entry would, from a fixed entry, with this
    // scenario passed in.
    createDefault(defaultTexture, AssetTexture::create,
                  R"({"id": "DEFAULT", "type": "texture", "src": "../engine basics/img_zarnel.jpg"})", reader, this);
    createDefault(defaultTextureSampler, AssetTextureSampler::create,
                  R"({"id": "DEFAULT", "type": "textureSampler", "src": "../engine basics/img_zarnel.jpg.def"})",
                  reader, this);
    createDefault(defaultAudio, AssetAudio::create,
                  R"({"id": "DEFAULT", "type": "audio", "src": "../engine basics/SCENE.ogg"})", reader, this);
    createDefault(defaultFont, AssetFont::create,
                  R"({"id": "DEFAULT", "type": "font", "src": "../engine basics/OpenSans-Regular.ttf"})", reader,
                  this);
    createDefault(defaultMesh, AssetMesh::create,
                  R"({"id": "DEFAULT", "type": "mesh", "src": "../engine basics/Quillon2_logo.obj"})", reader, this);
}

void Scenario::readAssets() {
    // An unreadable file leaves the scenario with no assets of its own; its look-ups then fall
    // back to the defaults.
    if (!orva::readJsonFile(src, root)) {
        return;
    }
    // JsonCpp throws on member and index access to values of other kinds, so the
    // shape is checked before anything is read from it.
    if (!root.isObject()) {
        orva::refuseValue("Scenario \"" + src + "\"", "the root", "an object with an \"assets\" list", root,
                          "Fix the file.");
        return;
    }
    const Json::Value* entries = orva::findMember(root, "assets");
    // A missing or null "assets" member means a scenario with nothing to file, not an error.
    if (entries == nullptr || entries->isNull()) {
        return;
    }
    if (!entries->isArray()) {
        orva::refuseValue("Scenario \"" + src + "\"", "\"assets\"", "a list of asset entries", *entries,
                          "Fix the value.");
        return;
    }
    // A bad entry is reported under its index, such as "assets"[2], and skipped; the entries after
    // it still load.
    for (Json::ArrayIndex i = 0; i < entries->size(); ++i) {
        const Json::Value& entry = (*entries)[i];
        const std::string place = "\"assets\"[" + std::to_string(i) + "]";
        if (!entry.isObject()) {
            orva::refuseValue("Scenario \"" + src + "\"", place, "an object", entry, "Fix the entry or remove it.");
            continue;
        }
        const std::string named = "Scenario \"" + src + "\": " + place;
        // Each entry takes its own time and bookkeeping, whatever it holds.
        const orva::Budget& entryCount = orva::entryBudget();
        if (!entryCount.fits(1)) {
            Log::error(named + ": the game's assets may number " + entryCount.amountText(entryCount.limit) +
                       " in all, and there are that many; the entry was refused. Use fewer entries.");
            continue;
        }
        // A null result was reported by create and has no type or id to file
        // under; a refused entry has been named and holds nothing.
        if (Asset* asset = Asset::create(entry, this, named)) {
            if (asset->refused) {
                delete asset;
            } else {
                fileAsset(asset);
            }
        }
    }
}

void Scenario::fileAsset(Asset* asset) {
    // On first use, operator[] makes the type's map and a null slot, and deleting null does
    // nothing. With two entries of the same type and id, the later one replaces the earlier.
    Asset*& slot = assets[asset->type][asset->id];
    // Nothing else can reach the displaced asset: deleted, it gives back what it held.
    delete slot;
    slot = asset;
}

Asset* Scenario::getAsset(const std::string& type, const std::string& id) {
    const auto ofType = assets.find(type);
    if (ofType == assets.end()) {
        Log::warn("No asset of type \"" + type + "\" found.");
        return nullptr;
    }
    const auto withId = ofType->second.find(id);
    if (withId == ofType->second.end()) {
        Log::warn("No asset with the id \"" + id + "\" found for type \"" + type + "\".");
        return nullptr;
    }
    return withId->second;
}

// Uses find at both levels, never operator[], so a miss adds no empty entry and the method can
// stay const.
Asset* Scenario::findAsset(const std::string& type, const std::string& id) const {
    const auto ofType = assets.find(type);
    if (ofType == assets.end()) {
        return nullptr;
    }
    const auto withId = ofType->second.find(id);
    return withId != ofType->second.end() ? withId->second : nullptr;
}

AssetTexture* Scenario::getTexture(const std::string& id) {
    return lookUp(*this, "texture", id, "Texture \"" + id + "\" not found.", Log::warn, defaultTexture);
}

AssetAudio* Scenario::getAudio(const std::string& id) {
    return lookUp(*this, "audio", id, "Audio \"" + id + "\" not found.", Log::warn, defaultAudio);
}

AssetFont* Scenario::getFont(const std::string& id) {
    return lookUp(*this, "font", id, "Font \"" + id + "\" not found.", Log::warn, defaultFont);
}

AssetMesh* Scenario::getMesh(const std::string& id) {
    // Unlike the other typed look-ups, the miss is logged as an error, yet the default mesh is
    // still returned.
    return lookUp(*this, "mesh", id, "Mesh \"" + id + "\" not found.", Log::error, defaultMesh);
}

void Scenario::load() {
    // The loaded flag makes a repeated load or unload do nothing, so each asset is loaded at most
    // once between unloads.
    if (!loaded) {
        for (auto& byType : assets) {
            for (auto& byId : byType.second) {
                byId.second->load();
            }
        }
    }
    loaded = true;
}

void Scenario::unload() {
    if (loaded) {
        for (auto& byType : assets) {
            for (auto& byId : byType.second) {
                byId.second->unload();
            }
        }
    }
    loaded = false;
}

void Scenario::destructDefaultAssets() {
    orva::deleteFromLast(defaultAssets);
}
