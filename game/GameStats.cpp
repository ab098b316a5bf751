#include "GameStats.h"

#include "core/JsonUtils.h"
#include "core/Log.h"
#include "core/StringUtils.h"

GameStats::GameStats(const std::string& path) {
    // A file that does not parse leaves stats null, after an error naming its line and column.
    orva::readJsonFile(path, stats);
}

float GameStats::getStat(const std::string& path) const {
    static const Json::Value missing;
    const Json::Value* value = &stats;
    for (const std::string& key : orva::split(path, '.')) {
        // JsonCpp throws when asked for a member of anything but an object or null.
        if (!value->isObject() && !value->isNull()) {
            Log::error("stat \"" + path + "\" leads through a value that is not an object");
            return 0.0f;
        }
        const Json::Value* member = value->find(key.data(), key.data() + key.size());
        if (member == nullptr) {
            Log::error("stat doesn't exist");
            member = &missing;
        }
        value = member;
    }
    // JsonCpp throws when asked to convert a string, a list or an object.
    if (!value->isConvertibleTo(Json::realValue)) {
        Log::error("stat \"" + path + "\" is not a number");
        return 0.0f;
    }
    return value->asFloat();
}
