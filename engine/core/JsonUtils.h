#pragma once

#include <json/value.h>
#include <string>

namespace orva {

// The member of a JSON object, or null when it is absent or the value is not
// an object: Json::Value's own look-ups throw on other kinds, so content read
// from files goes through this.
const Json::Value* findMember(const Json::Value& object, const std::string& key);

} // namespace orva
