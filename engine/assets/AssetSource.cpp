/*
 * Turns an entry's "src" into a path: a missing or placeholder "src" warns and returns the rule's
 * fallback file; otherwise the folder is prefixed.
 */
#include "assets/AssetSource.h"

#include "core/JsonUtils.h"
#include "core/Log.h"

namespace orva {

std::string resolveAssetSource(const Json::Value& entry, const AssetSourceRule& rule, const std::string& where) {
    const std::string src = readString(entry, "src", rule.placeholder, where);
    if (src == rule.placeholder) {
        Log::warn(rule.warning);
        return rule.fallbackFile;
    }
    return rule.folder + src;
}

} // namespace orva
