#pragma once

#include "core/Budget.h"
#include "core/NodeContent.h"
#include "core/NodeLoadable.h"
#include "rendering/MeshAmount.h"

#include <cstdint>
#include <functional>
#include <json/value.h>
#include <map>
#include <string>

class Scenario;
class Texture;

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
    // Set, after an error naming the entry, when its file is no picture it can
    // show or what it would hold passes the game's budget: it holds nothing,
    // loads nothing, and its scenario does not file it.
    bool refused = false;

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

protected:
    // What an entry is about to hold, as its budget's message names it.
    struct Holding {
        // "picture", "sound", "font file", "meshes", "variants".
        const char* thing;
        // Its file; "" when it has none of its own.
        std::string file;
        // After the figures: what became of it, and what to do.
        std::string outcome;
        // An error that refuses the entry, or a warning.
        bool refuses;
    };
    // Says, naming the entry, its file and what it would hold on its own, that
    // it would take the game's assets past the budget; an error refuses it.
    // The total it names is what is held now with `own` on top.
    void reportPastBudget(const orva::Budget& budget, std::uint64_t own, const Holding& holding);
    // The same for an entry whose size only showed as it passed what was left.
    void reportPastBudgetLeft(const orva::Budget& budget, std::uint64_t left, const Holding& holding);
    // Takes `more` for the entry on its share: false, after the report, when it
    // does not fit.
    bool take(orva::BudgetShare& share, std::uint64_t more, const Holding& holding);
    // What an entry's meshes take: their number, and their bytes in memory
    // and on the card (AssetMesh::meshBytesHeld).
    struct MeshShares {
        orva::BudgetShare count{orva::meshBudget()};
        orva::BudgetShare bytes{orva::memoryBudget()};
    };
    // Makes the shares what meshes of that amount hold: false, after the
    // report and with both shares given back, when they do not fit.
    bool holdMeshes(MeshShares& shares, const MeshAmount& amount, const Holding& holding);
    // Refuses the entry with an error of its own picture, font or mesh file.
    void refuse(const std::string& problem);
    // Weighs the texture the entry is about to hold by its picture's header,
    // before anything is decoded: a file that is no picture it can show, or
    // one that would take the game's assets past their budget, refuses the
    // entry. False when it was refused. The texture's own loads take their
    // share again, and a refusal of one names the entry and the picture.
    bool weighPicture(Texture& texture, const std::string& file);

    // The asset types' load and unload: the held object (when there is one)
    // follows a change of `loaded` only, then the flag is set or cleared. A
    // refused entry loads nothing.
    void loadHeld(NodeLoadable* held);
    void unloadHeld(NodeLoadable* held);

private:
    // One of the entries the game's assets may number; scenarios make no
    // entry past them.
    orva::BudgetShare entryShare{orva::entryBudget()};

    void reportHolding(const Holding& holding, const std::string& figures);
    // The entry and what it holds, as its budget's messages begin.
    std::string holdingName(const char* thing, const std::string& file) const;
};
