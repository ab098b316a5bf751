#pragma once

#include "core/Node.h"

#include <cstdint>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace orva {

class EventManager;

// A named message with keyed arguments. Readers access the maps directly.
class Event : public Node {
public:
    std::map<std::string, std::string> stringData;
    std::map<std::string, float> floatData;
    std::map<std::string, std::int32_t> intData;
    // Nodes the event refers to, such as the element that raised it ("target").
    // A pointer does not fit the 32-bit integers, so nodes get a map of their own.
    std::map<std::string, Node*> nodeData;
    std::string type;
    EventManager* manager = nullptr;
    EventManager* dispatcher = nullptr;

    explicit Event(const char* type);
    explicit Event(const std::string& type);
    // {"type": name, "args": {argName: {"type": kind, "value": v}, ...}}
    explicit Event(const Json::Value& json);

    void setIntData(const std::string& key, std::int32_t value);
    void setFloatData(const std::string& key, float value);
    void setStringData(const std::string& key, const std::string& value);
    void setNodeData(const std::string& key, Node* value);
    // The node stored under key, or null when there is none.
    Node* getNodeData(const std::string& key) const;

private:
    void readArgument(const std::string& name, const Json::Value& argument);
};

} // namespace orva
