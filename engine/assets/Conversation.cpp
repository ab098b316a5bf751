/*
 * Parses conversation JSON into an owned tree: a Conversation holds Dialogue lines and Options,
 * and each Dialogue holds trigger events and Conditions. Lists are walked by forEachEntry. Each
 * entry of the wrong shape is reported with a growing `where` path and skipped, so one bad entry
 * does not drop its siblings. Each event gets the scenario's file as its "scenario" datum. A
 * Condition is answered later by looking up its event's type in the scenario's table of
 * implementations.
 */
#include "assets/Conversation.h"

#include "assets/Scenario.h"
#include "core/Event.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "core/OwnedPointers.h"

#include <functional>

namespace {

// An event of conversation content, carrying the file it came from as its
// "scenario" datum; content built without a scenario names no file.
orva::Event* scenarioEvent(const Json::Value& json, const Scenario* scenario) {
    auto* event = new orva::Event(json);
    event->setStringData("scenario", scenario != nullptr ? scenario->src : "");
    return event;
}

std::string inFile(const Scenario* scenario) {
    // For a scenario whose src is "a.json" this gives ` in "a.json"`. With no scenario it gives
    // "", so messages end at the name.
    return scenario != nullptr ? " in \"" + scenario->src + "\"" : "";
}

// Gets one entry of a list and the entry's name for messages.
using EntryReader = std::function<void(const Json::Value& entry, const std::string& name)>;

// Hands `read` every entry of the list under `key`: the elements of an array
// or, where `objectsToo`, an object's member values in key order. Anything
// else is reported and gives nothing: JsonCpp's indexing throws on it.
void forEachEntry(const Json::Value& json, const std::string& key, bool objectsToo, const std::string& where,
                  const EntryReader& read) {
    const Json::Value* list = orva::findMember(json, key);
    // A missing key and an explicit null both mean an empty list, with no message.
    if (list == nullptr || list->isNull()) {
        return;
    }
    const std::string quoted = "\"" + key + "\"";
    if (list->isArray()) {
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            // For the key "dialogue" and index 2 the name is "dialogue"[2], with the key in
            // quotes.
            read((*list)[i], quoted + "[" + std::to_string(i) + "]");
        }
    } else if (objectsToo && list->isObject()) {
        for (const std::string& name : list->getMemberNames()) {
            // For the key "text" and member "b" the name is "text"."b", with both in quotes.
            read((*list)[name], quoted + ".\"" + name + "\"");
        }
    } else {
        orva::refuseValue(where, quoted, objectsToo ? "a list or an object" : "a list", *list,
                          "Fix the value, or remove the key for none.");
    }
}

bool isObjectEntry(const Json::Value& entry, const std::string& where, const std::string& name) {
    if (entry.isObject()) {
        return true;
    }
    orva::refuseValue(where, name, "an object", entry, "Fix the entry or remove it.");
    return false;
}

} // namespace

Conversation::Conversation(Json::Value json, Scenario* scenario)
    : scenario(scenario), id(orva::readString(json, "id", "NO_ID", "Conversation" + inFile(scenario))) {
    // For the id "intro" in "a.json", a bad second dialogue entry is reported under Conversation
    // "intro" in "a.json", then a comma and the entry's name, "dialogue"[1] with the key quoted.
    const std::string where = "Conversation \"" + id + "\"" + inFile(scenario);
    forEachEntry(json, "dialogue", false, where, [&](const Json::Value& entry, const std::string& name) {
        if (isObjectEntry(entry, where, name)) {
            // The private constructor, reached through friendship, lets the line's own messages
            // carry this path.
            dialogue.push_back(new Dialogue(entry, scenario, where + ", " + name));
        }
    });
    forEachEntry(json, "options", false, where, [&](const Json::Value& entry, const std::string& name) {
        if (isObjectEntry(entry, where, name)) {
            options.push_back(new Option(entry, where + ", " + name));
        }
    });
}

Conversation::~Conversation() {
    orva::deleteFromLast(dialogue);
    orva::deleteFromLast(options);
}

Dialogue::Dialogue(Json::Value json, Scenario* scenario) : Dialogue(json, scenario, "Dialogue" + inFile(scenario)) {}

Dialogue::Dialogue(const Json::Value& json, Scenario* scenario, const std::string& where)
    : speaker(orva::readString(json, "speaker", "NO_SPEAKER_DEFINED", where)), scenario(scenario) {
    forEachEntry(json, "text", true, where, [&](const Json::Value& entry, const std::string& name) {
        // JsonCpp also counts null, numbers and booleans as convertible to a string, so these
        // become text rather than being refused. Null becomes an empty string.
        if (entry.isConvertibleTo(Json::stringValue)) {
            text.push_back(entry.asString());
        } else {
            orva::refuseValue(where, name, "a string", entry, "Fix the entry or remove it.");
        }
    });
    forEachEntry(json, "triggers", true, where, [&](const Json::Value& entry, const std::string& name) {
        if (isObjectEntry(entry, where, name)) {
            // Triggers are bare events. Conditions wrap the same kind of event, made by
            // scenarioEvent in Condition's constructor.
            triggers.push_back(scenarioEvent(entry, scenario));
        }
    });
    forEachEntry(json, "conditions", true, where, [&](const Json::Value& entry, const std::string& name) {
        if (isObjectEntry(entry, where, name)) {
            conditions.push_back(new Condition(entry, scenario));
        }
    });
}

Dialogue::~Dialogue() {
    orva::deleteFromLast(triggers);
    orva::deleteFromLast(conditions);
}

Option::Option(Json::Value json) : Option(json, "Option") {}

Option::Option(const Json::Value& json, const std::string& where)
    : label(orva::readString(json, "label", "", where)), convoId(orva::readString(json, "convoId", "END", where)) {}

Condition::Condition(Json::Value json, Scenario* scenario) : event(scenarioEvent(json, scenario)), scenario(scenario) {}

Condition::~Condition() {
    delete event;
}

bool Condition::evaluate() {
    // A condition with no scenario, or a scenario with no table, falls through to the same error
    // as an unknown type.
    const Scenario::ConditionImplementations* table =
        scenario != nullptr ? scenario->conditionImplementations : nullptr;
    if (table != nullptr) {
        const auto found = table->find(event->type);
        // An empty function is no implementation; calling it would throw.
        if (found != table->end() && found->second) {
            return found->second(event);
        }
    }
    Log::error("No condition implementation found for condition " + event->type);
    return false;
}
