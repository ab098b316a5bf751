#include "core/JsonUtils.h"

namespace orva {

const Json::Value* findMember(const Json::Value& object, const std::string& key) {
    return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

} // namespace orva
