#include "core/JsonUtils.h"

#include "core/Log.h"

#include <charconv>
#include <cmath>

namespace orva {

const Json::Value* findMember(const Json::Value& object, const std::string& key) {
    return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

std::string numberText(double value) {
    // Plain digits where they stay short (1000000, 0.035), an exponent elsewhere (1e+308).
    const double magnitude = std::fabs(value);
    const bool plain = value == 0.0 || (magnitude >= 1.0e-4 && magnitude < 1.0e15);
    char text[400];
    const std::to_chars_result written =
        plain ? std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

std::string describeValue(const Json::Value& value) {
    constexpr std::size_t shown = 24;
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::realValue:
        return numberText(value.asDouble());
    case Json::stringValue: {
        std::string text = value.asString();
        if (text.size() > shown) {
            std::size_t cut = shown;
            // Never in the middle of a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            text = text.substr(0, cut) + "...";
        }
        return "\"" + text + "\"";
    }
    case Json::arrayValue:
        return "a list";
    case Json::objectValue:
        break;
    }
    return "an object";
}

void refuseValue(const std::string& where, const std::string& what, const std::string& expected,
                 const Json::Value& found, const std::string& remedy) {
    Log::error(where + ": " + what + " must be " + expected + ", not " + describeValue(found) +
               "; the file is refused. " + remedy);
}

namespace {

// The member when it can be read as `kind`; null (after the error for a
// member of the wrong kind) when the fallback applies.
const Json::Value* convertibleMember(const Json::Value& object, const std::string& key, Json::ValueType kind,
                                     const char* kindName, const std::string& fallback, const std::string& where) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isNull()) {
        return nullptr;
    }
    if (!member->isConvertibleTo(kind)) {
        refuseValue(where, "\"" + key + "\"", kindName, *member,
                    "Fix the value, or remove the key for the default " + fallback + ".");
        return nullptr;
    }
    return member;
}

} // namespace

std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::stringValue, "a string", "\"" + fallback + "\"", where);
    return member != nullptr ? member->asString() : fallback;
}

bool readBool(const Json::Value& object, const std::string& key, bool fallback, const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::booleanValue, "true or false", fallback ? "true" : "false", where);
    return member != nullptr ? member->asBool() : fallback;
}

float readFloat(const Json::Value& object, const std::string& key, float fallback, const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::realValue, "a number", numberText(fallback), where);
    return member != nullptr ? member->asFloat() : fallback;
}

} // namespace orva
