/*
 * Builds assets from scenario entries through a registry that maps each "type" name to a factory;
 * the engine's built-in types are added during static initialisation. create looks up the entry's
 * type and calls its factory, or logs an error that names the entry and lists the registered
 * types, then returns null. The base constructor reads "id" and "type" and takes one place on the
 * entry budget. The budget helpers report a holding that does not fit as an error that marks the
 * asset refused, or as a warning. loadHeld and unloadHeld pass a load or unload to the held object
 * only when the loaded flag changes.
 */
#include "assets/Asset.h"

#include "assets/AssetAudio.h"
#include "assets/AssetConversation.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/Scenario.h"
#include "core/Budget.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "rendering/ImageDecoder.h"
#include "rendering/Texture.h"

#include <utility>

namespace {

// Without a scenario the message cannot name a file, so it falls back to the bare words.
std::string entryWhere(const Scenario* scenario) {
    return scenario != nullptr ? "Asset entry in \"" + scenario->src + "\"" : "Asset entry";
}

} // namespace

// The registry is defined before the initialiser below, so it exists when the
// built-in types register during static initialisation.
std::map<std::string, Asset::Factory> Asset::typeRegistry;

namespace {
// Registration runs while this flag is initialised, before main; the value itself is never read.
[[maybe_unused]] const bool builtInTypesRegistered = Asset::registerBuiltInTypes();
}

Asset::Asset(Json::Value json, Scenario* scenario)
    : scenario(scenario),
      id(orva::readString(json, "id", "NO_ID", entryWhere(scenario))),
      type(orva::readString(json, "type", "NO_TYPE", entryWhere(scenario))) {
    // A scenario makes no entry past the count; one made outside a scenario
    // counts when there is room.
    entryShare.set(1);
}

Asset::~Asset() = default;

bool Asset::registerType(const std::string& typeName, Factory factory) {
    // emplace leaves an existing key untouched and reports false, which is how a duplicate name is
    // caught without replacing the factory.
    if (!typeRegistry.emplace(typeName, std::move(factory)).second) {
        Log::error("Asset type registration failed; type \"" + typeName + "\" already registered.");
        return false;
    }
    return true;
}

namespace {

// The names an entry's "type" may take, quoted, in the registry's order.
std::string registeredTypes() {
    std::string names;
    // std::map iterates in key order, so the list reads "audio", "conversation", "font", "mesh",
    // "texture", "textureSampler" for the built-in types.
    for (const auto& [name, factory] : Asset::typeRegistry) {
        // Empty factories are skipped because create refuses them too.
        if (factory) {
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        }
    }
    return names;
}

} // namespace

Asset* Asset::create(Json::Value json, Scenario* scenario, const std::string& entry) {
    // A missing "type" reads as "NO_TYPE" and is looked up like any other name.
    const std::string typeName = orva::readString(json, "type", "NO_TYPE", entryWhere(scenario));
    const auto found = typeRegistry.find(typeName);
    // An empty factory makes nothing; calling it would throw.
    if (found != typeRegistry.end() && found->second) {
        return found->second(json, scenario);
    }
    const Json::Value* given = orva::findMember(json, "type");
    // The raw member is checked separately so that the message can tell an absent or null "type"
    // apart from an unregistered one.
    const bool missing = given == nullptr || given->isNull();
    // A "type" of the wrong kind has been refused already.
    if (!missing && !given->isConvertibleTo(Json::stringValue)) {
        return nullptr;
    }
    std::string named = entry.empty() ? entryWhere(scenario) : entry;
    const Json::Value* id = orva::findMember(json, "id");
    // A non-string id is left out of the name rather than converted.
    if (id != nullptr && id->isString()) {
        named += " (id \"" + id->asString() + "\")";
    }
    Log::error(named + (missing ? " has no \"type\"" : " has the type \"" + typeName + "\", which is not registered") +
               "; the file is refused. Give it one of the types " + registeredTypes() + ", or remove the entry.");
    return nullptr;
}

bool Asset::registerBuiltInTypes() {
    // Because && short-circuits, a failed registration leaves every later type unregistered.
    return registerType("texture", AssetTexture::create) &&
           registerType("textureSampler", AssetTextureSampler::create) &&
           registerType("audio", AssetAudio::create) && registerType("font", AssetFont::create) &&
           registerType("conversation", AssetConversation::create) && registerType("mesh", AssetMesh::create);
}

std::string Asset::describe() const {
    // For example: Asset "hero" (texture) in "levels/one.json".
    std::string text = "Asset \"" + id + "\" (" + type + ")";
    if (scenario != nullptr) {
        text += " in \"" + scenario->src + "\"";
    }
    return text;
}

void Asset::reportPastBudget(const orva::Budget& budget, std::uint64_t own, const Holding& holding) {
    // The total passed is the budget's current use plus this entry's own amount, which is the
    // figure that would have been reached.
    reportHolding(holding, budget.refusalFigures(own, budget.used() + own));
}

void Asset::reportPastBudgetLeft(const orva::Budget& budget, std::uint64_t left, const Holding& holding) {
    reportHolding(holding, "would hold more than the " + budget.amountText(left) + " left of the " +
                               budget.amountText(budget.limit) + " the game's assets may hold");
}

std::string Asset::holdingName(const char* thing, const std::string& file) const {
    // An empty file drops the quoted name, giving for example: Asset "hero" (mesh): its meshes.
    return describe() + ": its " + thing + (file.empty() ? "" : " \"" + file + "\"");
}

void Asset::reportHolding(const Holding& holding, const std::string& figures) {
    const std::string message = holdingName(holding.thing, holding.file) + " " + figures + "; " + holding.outcome;
    // A warning leaves the entry usable; only an error marks it refused.
    if (holding.refuses) {
        Log::error(message);
        refused = true;
    } else {
        Log::warn(message);
    }
}

bool Asset::take(orva::BudgetShare& share, std::uint64_t more, const Holding& holding) {
    if (share.add(more)) {
        return true;
    }
    reportPastBudget(share.of(), more, holding);
    return false;
}

bool Asset::holdMeshes(MeshShares& shares, const MeshAmount& amount, const Holding& holding) {
    const std::uint64_t bytes = AssetMesh::meshBytesHeld(amount);
    // The count is tried first, so when both would pass their budgets only the count is reported.
    if (!shares.count.set(amount.meshes)) {
        reportPastBudget(shares.count.of(), amount.meshes, holding);
    } else if (!shares.bytes.set(bytes)) {
        reportPastBudget(shares.bytes.of(), bytes, holding);
    } else {
        return true;
    }
    // Both shares are reset so that a count set before the byte check failed is not left held.
    shares.count.set(0);
    shares.bytes.set(0);
    return false;
}

void Asset::refuse(const std::string& problem) {
    Log::error(describe() + ": " + problem);
    refused = true;
}

bool Asset::weighPicture(Texture& texture, const std::string& file) {
    texture.refusalName = holdingName("picture", file);
    // The picture's own faults come first, then what it would hold.
    orva::ImageSize size;
    std::string problem;
    if (!orva::readImageSize(file, size, problem)) {
        // The problem names the file itself.
        refuse(problem);
        return false;
    }
    if (!texture.weigh(size)) {
        const Holding holding{"picture", file, "the entry was refused. Use fewer or smaller pictures.", true};
        const orva::Budget& textures = orva::textureBudget();
        // The texture count is checked first to find which budget was passed; when it fits, the
        // memory budget is the one reported.
        if (!textures.fits(texture.glTextureCount())) {
            reportPastBudget(textures, texture.glTextureCount(), holding);
        } else {
            reportPastBudget(orva::memoryBudget(), texture.bytesToHold(size), holding);
        }
        return false;
    }
    return true;
}

void Asset::loadHeld(NodeLoadable* held) {
    if (!loaded && held != nullptr && !refused) {
        held->load();
    }
    // This runs even for a refused entry, so the flag is set although nothing is held.
    NodeLoadable::load();
}

void Asset::unloadHeld(NodeLoadable* held) {
    if (loaded && held != nullptr) {
        held->unload();
    }
    NodeLoadable::unload();
}
