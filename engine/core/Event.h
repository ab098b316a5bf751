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

private:
    void readArgument(const std::string& name, const Json::Value& argument);
};

} // namespace orva
