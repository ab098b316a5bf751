#pragma once

#include <json/value.h>
#include <string>

namespace orva {

// How a file-based asset type finds its file from the entry's "src".
struct AssetSourceRule {
    // What an entry without "src" reads as.
    const char* placeholder;
    // Put in front of every "src" that is given.
    const char* folder;
    // Taken as it stands, after the warning, when "src" is the placeholder;
    // empty for a type that builds a stand-in of its own.
    const char* fallbackFile;
    const char* warning;
};

// The file an entry names. A "src" that spells out the placeholder counts as
// missing, so the fallback keeps working for entries written that way.
std::string resolveAssetSource(const Json::Value& entry, const AssetSourceRule& rule, const std::string& where);

} // namespace orva
