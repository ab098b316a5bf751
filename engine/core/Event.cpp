/*
 * Builds events by name or from JSON and stores their arguments in maps by kind. The JSON
 * constructor reads an optional type and an optional args object, and hands each argument, in
 * sorted name order, to readArgument. readArgument picks the map from a declared kind, or guesses
 * it from the value, and logs and skips what does not fit. Setters write into the maps, and
 * getNodeData reads a node without adding an entry.
 */
#include "core/Event.h"

#include "core/JsonUtils.h"
#include "core/Log.h"

#include <json/json.h>

#include <cctype>

namespace orva {

namespace {

// toupper takes a value that fits unsigned char, so a byte above 127 is cast first rather than
// passed as a negative char.
std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

void reportWrongKind(const std::string& name, const std::string& kind) {
    Log::error("Event argument \"" + name + "\" skipped: its value cannot be read as " + kind);
}

} // namespace

Event::Event(const char* type) : type(type) {}

Event::Event(const std::string& type) : type(type) {}

Event::Event(const Json::Value& json) {
    // A null JSON value is accepted and gives an event with an empty type and no arguments.
    if (!json.isObject() && !json.isNull()) {
        Log::error("Event skipped: its JSON is not an object");
        return;
    }
    if (const Json::Value* name = findMember(json, "type")) {
        if (name->isConvertibleTo(Json::stringValue)) {
            type = name->asString();
        } else {
            Log::error("Event \"type\" ignored: it is not a string");
        }
    }
    const Json::Value* args = findMember(json, "args");
    if (args == nullptr || args->isNull()) {
        return;
    }
    if (!args->isObject()) {
        Log::error("Event \"" + type + "\" arguments skipped: \"args\" is not an object");
        return;
    }
    // Member names come sorted.
    for (const std::string& name : args->getMemberNames()) {
        readArgument(name, (*args)[name]);
    }
}

void Event::readArgument(const std::string& name, const Json::Value& argument) {
    if (argument.isNull()) {
        return; // no kind and no value: nothing to read
    }
    if (!argument.isObject()) {
        Log::error("Event argument \"" + name + "\" skipped: it is not an object");
        return;
    }
    // With no declared type the kind stays NO_TYPE, and upper-casing lets "float" and "Float"
    // match FLOAT.
    std::string kind = "NO_TYPE";
    if (const Json::Value* declared = findMember(argument, "type")) {
        if (!declared->isString()) {
            Log::error("Invalid argument type");
            return;
        }
        kind = upperCase(declared->asString());
    }
    const Json::Value* found = findMember(argument, "value");
    // A missing value becomes null, which jsoncpp converts to 0 or an empty string, so {"type":
    // "INT"} alone stores 0.
    const Json::Value value = found != nullptr ? *found : Json::Value();

    if (kind == "FLOAT" || kind == "DOUBLE") {
        if (!value.isConvertibleTo(Json::realValue)) {
            reportWrongKind(name, kind);
            return;
        }
        // The double is narrowed to float.
        floatData[name] = static_cast<float>(value.asDouble());
    } else if (kind == "INT") {
        // A real within int range also converts, and asInt truncates it: a value of 2.7 stores 2.
        if (!value.isConvertibleTo(Json::intValue)) {
            reportWrongKind(name, kind);
            return;
        }
        intData[name] = value.asInt();
    } else if (kind == "STRING") {
        if (!value.isConvertibleTo(Json::stringValue)) {
            reportWrongKind(name, kind);
            return;
        }
        stringData[name] = value.asString();
    } else if (kind == "NO_TYPE") {
        // Untyped numbers, integers included, go to floatData (3 is stored as 3.0); booleans,
        // arrays and objects are dropped without a message.
        if (value.isNumeric()) {
            floatData[name] = value.asFloat();
        } else if (value.isString()) {
            stringData[name] = value.asString();
        }
    } else {
        Log::error("Invalid argument type");
    }
}

void Event::setIntData(const std::string& key, std::int32_t value) {
    intData[key] = value;
}

void Event::setFloatData(const std::string& key, float value) {
    floatData[key] = value;
}

void Event::setStringData(const std::string& key, const std::string& value) {
    stringData[key] = value;
}

void Event::setNodeData(const std::string& key, Node* value) {
    nodeData[key] = value;
}

Node* Event::getNodeData(const std::string& key) const {
    const auto found = nodeData.find(key);
    // find is used instead of operator[] so that looking up a missing key adds no null entry to
    // the map.
    return found != nodeData.end() ? found->second : nullptr;
}

} // namespace orva
