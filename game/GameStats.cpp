#include "GameStats.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "core/StringUtils.h"

#include <set>

GameStats::GameStats(const std::string& path) {
    const orva::FileRead read = orva::readRegularFile(path, orva::jsonFile);
    if (!read.ok) {
        const std::string advice = read.denied() ? "Let this user read it." : "Put back the game's own tuning file.";
        Log::error(orva::withAdviceFor("File \"" + path + "\" " + read.problem, read.error, advice));
        return;
    }
    Log::info("File \"" + path + "\" read.");
    // A file that does not parse leaves stats null, after an error naming its line and column.
    if (orva::parseJsonText(path, read.content, stats, "Fix the file, or put back the game's own.")) {
        checkRanges(path);
    }
}

const std::vector<GameStats::Range>& GameStats::ranges() {
    static const std::vector<Range> table = {
        // A trip's own steps take up to 1.5 s: shorter trips would queue them without end.
        {"tickDuration", 2.0, 3600.0},
        {"bg.r", 0.0, 1.0},
        {"bg.g", 0.0, 1.0},
        {"bg.b", 0.0, 1.0},
        {"startingResources.money", -1.0e6, 1.0e6},
        // As the morale label shows it.
        {"startingResources.morale", 0.0, 100.0},
        {"startingResources.food", 0.0, 1.0e6},
        {"startingResources.weight", -1.0e6, 1.0e6},
        {"startingResources.capacity", 0.0, 1.0e6},
        // Added one by one at the start, and each turn walks them.
        {"startingResources.tenants", 0.0, 1.0e4},
        // Each floor is 36 buildings with meshes of their own.
        {"startingResources.floors", 1.0, 100.0},
        // Below 1 no caravan ever comes; it is also the largest caravan.
        {"caravans.delay", 1.0, 100.0},
        // A negative factor would turn round the effects the build panel shows.
        {"tickMultipliers.money", 0.0, 100.0},
        {"tickMultipliers.morale", 0.0, 100.0},
        {"tickMultipliers.food", 0.0, 100.0},
        {"tickMultipliers.weight", 0.0, 100.0},
        // A share of each flooded building's weight.
        {"floodedWeight", 0.0, 1.0},
        {"statChanges.tenant.morale", -1000.0, 1000.0},
        {"statChanges.tenant.food", -1000.0, 1000.0},
        {"statChanges.tenant.money", -1000.0, 1000.0},
        {"statChanges.tenant.moraleGen", -1000.0, 1000.0},
        {"statChanges.tenant.foodGen", -1000.0, 1000.0},
        {"statChanges.tenant.moneyGen", -1000.0, 1000.0},
        {"statChanges.tenant.weight", -1000.0, 1000.0},
    };
    return table;
}

void GameStats::checkRanges(const std::string& file) const {
    // A file that did not parse has been reported already.
    if (stats.isNull()) {
        return;
    }
    const std::string where = "Tuning file \"" + file + "\"";
    if (!stats.isObject()) {
        orva::refuseValue(where, "the root", "an object of tuning numbers", stats, "Fix the file.");
        return;
    }
    // A group that is not an object is said once, not once per number in it.
    std::set<std::string> badGroups;
    for (const Range& range : ranges()) {
        const std::string path = range.path;
        const std::string accepted = "a number from " + orva::numberText(range.min) + " to " +
                                     orva::numberText(range.max);
        const Json::Value* value = &stats;
        std::string walked;
        bool missing = false;
        for (const std::string& key : orva::split(path, '.')) {
            if (!value->isObject()) {
                if (badGroups.insert(walked).second) {
                    orva::refuseValue(where, "\"" + walked + "\"", "an object of tuning numbers", *value,
                                      "Fix the value.");
                }
                missing = false;
                value = nullptr;
                break;
            }
            walked += (walked.empty() ? "" : ".") + key;
            value = orva::findMember(*value, key);
            if (value == nullptr) {
                missing = true;
                break;
            }
        }
        if (missing) {
            Log::error(where + ": \"" + path + "\" is missing; the file is refused. Add it: " + accepted + ".");
            continue;
        }
        if (value == nullptr) {
            continue;
        }
        // Null and booleans read as getStat reads them.
        const bool number = value->isConvertibleTo(Json::realValue);
        const double read = number ? value->asDouble() : 0.0;
        if (!number || !(read >= range.min && read <= range.max)) {
            orva::refuseValue(where, "\"" + path + "\"", accepted, *value, "Fix the value.");
        }
    }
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
