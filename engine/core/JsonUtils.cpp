#include "core/JsonUtils.h"

#include "core/Log.h"

namespace orva {

const Json::Value* findMember(const Json::Value& object, const std::string& key) {
    return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

namespace {

// The member when it can be read as `kind`; null (after the error for a
// member of the wrong kind) when the fallback applies.
const Json::Value* convertibleMember(const Json::Value& object, const std::string& key, Json::ValueType kind,
                                     const char* kindName, const std::string& where) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isNull()) {
        return nullptr;
    }
    if (!member->isConvertibleTo(kind)) {
        Log::error(where + ": \"" + key + "\" must be " + kindName + "; using its default.");
        return nullptr;
    }
    return member;
}

} // namespace

std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const std::string& where) {
    const Json::Value* member = convertibleMember(object, key, Json::stringValue, "a string", where);
    return member != nullptr ? member->asString() : fallback;
}

bool readBool(const Json::Value& object, const std::string& key, bool fallback, const std::string& where) {
    const Json::Value* member = convertibleMember(object, key, Json::booleanValue, "a bool", where);
    return member != nullptr ? member->asBool() : fallback;
}

float readFloat(const Json::Value& object, const std::string& key, float fallback, const std::string& where) {
    const Json::Value* member = convertibleMember(object, key, Json::realValue, "a number", where);
    return member != nullptr ? member->asFloat() : fallback;
}

} // namespace orva
