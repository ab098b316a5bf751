#pragma once

#include "core/NodeContent.h"
#include "core/NodeLoadable.h"
#include "rendering/MeshAmount.h"

#include <cstdint>
#include <functional>
#include <json/value.h>
#include <map>
#include <string>

class Scenario;

// One typed, named thing built from an entry of a scenario file. Each asset
// type reads its own keys; this part keeps only the entry's "id" and "type".
class Asset : public virtual NodeContent, public virtual NodeLoadable {
public:
    // Builds an asset of one type from a whole entry.
    using Factory = std::function<Asset*(Json::Value, Scenario*)>;

    // Not owned. The first scenario ever built for the engine's default assets.
    Scenario* scenario;
    std::string id;
    std::string type;

    Asset(Json::Value json, Scenario* scenario);
    // Asset types own what they hold, so a copy would delete it twice.
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    // Pure, so only concrete asset types exist; it still has a body.
    ~Asset() override = 0;

    // Type name (case matters) to factory; it only ever grows.
    static std::map<std::string, Factory> typeRegistry;

    // False, with an error, when the name is taken; the first factory stays.
    static bool registerType(const std::string& typeName, Factory factory);
    // The asset of the entry's "type", or null after an error when no factory
    // (or only an empty one) has that name. The error names the entry as
    // `entry` gives it (a scenario gives its file and the entry's place in its
    // list; by default its scenario file), then by its id, and lists the types
    // there are.
    static Asset* create(Json::Value json, Scenario* scenario, const std::string& entry = "");
    // The engine's six types, in order; stops at the first refusal.
    static bool registerBuiltInTypes();

    // Names the entry in messages: its id, type and scenario file.
    std::string describe() const;

    // What the asset's pictures take once decoded, its sound decoded, its
    // font file and its meshes, as far as is known when it is made: scenarios
    // hold each kind to a budget. None for assets of other kinds.
    virtual std::uint64_t pictureBytes() const { return 0; }
    virtual std::uint64_t soundBytes() const { return 0; }
    virtual std::uint64_t fontBytes() const { return 0; }
    virtual MeshAmount meshAmount() const { return {}; }

protected:
    // The asset types' load and unload: the held object (when there is one)
    // follows a change of `loaded` only, then the flag is set or cleared.
    void loadHeld(NodeLoadable* held);
    void unloadHeld(NodeLoadable* held);
};
