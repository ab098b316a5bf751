#include "assets/Asset.h"

#include "assets/AssetAudio.h"
#include "assets/AssetConversation.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/Scenario.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include <utility>

namespace {

std::string entryWhere(const Scenario* scenario) {
    return scenario != nullptr ? "Asset entry in \"" + scenario->src + "\"" : "Asset entry";
}

} // namespace

// The registry is defined before the initialiser below, so it exists when the
// built-in types register during static initialisation.
std::map<std::string, Asset::Factory> Asset::typeRegistry;

namespace {
[[maybe_unused]] const bool builtInTypesRegistered = Asset::registerBuiltInTypes();
}

Asset::Asset(Json::Value json, Scenario* scenario)
    : scenario(scenario),
      id(orva::readString(json, "id", "NO_ID", entryWhere(scenario))),
      type(orva::readString(json, "type", "NO_TYPE", entryWhere(scenario))) {}

Asset::~Asset() = default;

bool Asset::registerType(const std::string& typeName, Factory factory) {
    if (!typeRegistry.emplace(typeName, std::move(factory)).second) {
        Log::error("Asset type registration failed; type \"" + typeName + "\" already registered.");
        return false;
    }
    return true;
}

Asset* Asset::create(Json::Value json, Scenario* scenario) {
    const std::string typeName = orva::readString(json, "type", "NO_TYPE", entryWhere(scenario));
    const auto found = typeRegistry.find(typeName);
    // An empty factory makes nothing; calling it would throw.
    if (found == typeRegistry.end() || !found->second) {
        Log::error("Asset type \"" + typeName + "\" is unregistered; asset not allocated.");
        return nullptr;
    }
    return found->second(json, scenario);
}

bool Asset::registerBuiltInTypes() {
    return registerType("texture", AssetTexture::create) &&
           registerType("textureSampler", AssetTextureSampler::create) &&
           registerType("audio", AssetAudio::create) && registerType("font", AssetFont::create) &&
           registerType("conversation", AssetConversation::create) && registerType("mesh", AssetMesh::create);
}

std::string Asset::describe() const {
    std::string text = "Asset \"" + id + "\" (" + type + ")";
    if (scenario != nullptr) {
        text += " in \"" + scenario->src + "\"";
    }
    return text;
}

void Asset::loadHeld(NodeLoadable* held) {
    if (!loaded && held != nullptr) {
        held->load();
    }
    NodeLoadable::load();
}

void Asset::unloadHeld(NodeLoadable* held) {
    if (loaded && held != nullptr) {
        held->unload();
    }
    NodeLoadable::unload();
}
