#include "FileContent.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "TowerGameFixture.h"

#include "GameStats.h"

#include "core/JsonUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <json/writer.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const char* const tuningFile = "Tuning file \"assets/stats.json\": ";
const char* const refusedFixTheValue = "; the file is refused. Fix the value.";

std::string shippedTuning() {
    return fileContent(TOWER_SOURCE_DIR "/assets/stats.json");
}

// The shipped tuning with the value at a dotted path replaced by a JSON text,
// or removed when the text is empty.
std::string spoiled(const std::string& path, const std::string& value) {
    Json::Value root = parseJson(shippedTuning());
    Json::Value* parent = &root;
    std::string key = path;
    for (std::string::size_type dot; (dot = key.find('.')) != std::string::npos; key = key.substr(dot + 1)) {
        parent = &(*parent)[key.substr(0, dot)];
    }
    if (value.empty()) {
        parent->removeMember(key);
    } else {
        (*parent)[key] = parseJson(value);
    }
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

struct Spoil {
    const char* path;
    const char* value;
    // The one error, after the file's name.
    std::string error;
};

std::string outOfRange(const std::string& path, const std::string& range, const std::string& found) {
    return "\"" + path + "\" must be a number from " + range + ", not " + found + refusedFixTheValue;
}

// A tuning key with the numbers the README's table gives it.
struct Documented {
    std::string path;
    double min;
    double max;
};

// The README's table of tuning keys, the authority on their ranges: a row
// names its keys in quotes (a quoted prefix ending in "." goes before the
// names after it) and its range as "A to B", with commas and minus signs.
std::vector<Documented> readmeRanges() {
    std::ifstream in(TOWER_SOURCE_DIR "/README.md");
    std::vector<Documented> ranges;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (!inTable) {
            if (line == "| key | accepted |") {
                inTable = true;
                std::getline(in, line); // the rule under the head
            }
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            break;
        }
        const std::string::size_type split = line.rfind('|', line.size() - 2);
        std::string numbers = line.substr(split + 1, line.size() - split - 2);
        for (std::string::size_type at; (at = numbers.find("\u2212")) != std::string::npos;) {
            numbers.replace(at, std::string("\u2212").size(), "-");
        }
        numbers.erase(std::remove(numbers.begin(), numbers.end(), ','), numbers.end());
        double min = 0.0;
        double max = 0.0;
        EXPECT_EQ(std::sscanf(numbers.c_str(), " %lf to %lf", &min, &max), 2) << line;
        std::string prefix;
        const std::string keys = line.substr(0, split);
        for (std::string::size_type open = keys.find('"'); open != std::string::npos;) {
            const std::string::size_type close = keys.find('"', open + 1);
            const std::string key = keys.substr(open + 1, close - open - 1);
            if (key.back() == '.') {
                prefix = key;
            } else {
                ranges.push_back({prefix + key, min, max});
            }
            open = keys.find('"', close + 1);
        }
    }
    return ranges;
}

} // namespace

class BadTuningTest : public ::testing::Test {
protected:
    ScratchDir folder;
    LogCapture log;

    // Warnings and errors; the reader's notes of files read are not.
    Texts problems() const {
        Texts texts = log.texts(Log::Level::Warning);
        for (const std::string& error : log.texts(Log::Level::Error)) {
            texts.push_back(error);
        }
        return texts;
    }
};

TEST_F(BadTuningTest, EachSpoiledNumberIsRefusedNamingTheFileTheKeyAndWhatIsAccepted) {
    const std::vector<Spoil> cases = {
        // Values players have tried.
        {"startingResources.tenants", "1e308", outOfRange("startingResources.tenants", "0 to 10000", "1e+308")},
        {"startingResources.tenants", "-3", outOfRange("startingResources.tenants", "0 to 10000", "-3")},
        {"startingResources.floors", "100000", outOfRange("startingResources.floors", "1 to 100", "100000")},
        {"tickDuration", "0", outOfRange("tickDuration", "2 to 3600", "0")},
        {"tickDuration", "-10", outOfRange("tickDuration", "2 to 3600", "-10")},
        {"tickDuration", "1e-300", outOfRange("tickDuration", "2 to 3600", "1e-300")},
        {"caravans.delay", "0", outOfRange("caravans.delay", "1 to 100", "0")},
        {"tickDuration", "-1", outOfRange("tickDuration", "2 to 3600", "-1")},
        // The other numbers, each just past an end of its range.
        {"tickDuration", "3600.5", outOfRange("tickDuration", "2 to 3600", "3600.5")},
        {"bg.g", "1.5", outOfRange("bg.g", "0 to 1", "1.5")},
        {"bg.b", "-0.1", outOfRange("bg.b", "0 to 1", "-0.1")},
        {"startingResources.money", "1000001", outOfRange("startingResources.money", "-1000000 to 1000000", "1000001")},
        {"startingResources.morale", "101", outOfRange("startingResources.morale", "0 to 100", "101")},
        {"startingResources.food", "-1", outOfRange("startingResources.food", "0 to 1000000", "-1")},
        {"startingResources.weight", "-2e6", outOfRange("startingResources.weight", "-1000000 to 1000000", "-2000000")},
        {"startingResources.capacity", "-4", outOfRange("startingResources.capacity", "0 to 1000000", "-4")},
        {"startingResources.floors", "0.5", outOfRange("startingResources.floors", "1 to 100", "0.5")},
        {"caravans.delay", "101", outOfRange("caravans.delay", "1 to 100", "101")},
        {"tickMultipliers.money", "-1", outOfRange("tickMultipliers.money", "0 to 100", "-1")},
        {"tickMultipliers.weight", "1e9", outOfRange("tickMultipliers.weight", "0 to 100", "1000000000")},
        {"floodedWeight", "1.25", outOfRange("floodedWeight", "0 to 1", "1.25")},
        {"statChanges.tenant.foodGen", "-5000", outOfRange("statChanges.tenant.foodGen", "-1000 to 1000", "-5000")},
        // Not numbers at all, and null where 0 is out of range.
        {"caravans.delay", "\"three\"", outOfRange("caravans.delay", "1 to 100", "\"three\"")},
        {"tickDuration", "[10]", outOfRange("tickDuration", "2 to 3600", "a list")},
        {"statChanges.tenant.weight", "{\"kg\": 1}",
         outOfRange("statChanges.tenant.weight", "-1000 to 1000", "an object")},
        {"startingResources.floors", "null", outOfRange("startingResources.floors", "1 to 100", "null")},
        {"tickDuration", "false", outOfRange("tickDuration", "2 to 3600", "false")},
        // Missing, and a group that is not a group.
        {"tickMultipliers.food", "",
         "\"tickMultipliers.food\" is missing; the file is refused. Add it: a number from 0 to 100."},
        {"statChanges.tenant.moneyGen", "",
         "\"statChanges.tenant.moneyGen\" is missing; the file is refused. Add it: a number from -1000 to 1000."},
        {"caravans", "3", "\"caravans\" must be an object of tuning numbers, not 3" + std::string(refusedFixTheValue)},
    };
    for (const Spoil& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        folder.write("assets/stats.json", spoiled(c.path, c.value));
        log.clear();
        GameStats stats;
        EXPECT_EQ(log.texts(Log::Level::Error), Texts{tuningFile + c.error});
    }
}

TEST_F(BadTuningTest, TheShippedFileAndTheEndsOfEveryRangeLoadWithoutAWord) {
    folder.write("assets/stats.json", shippedTuning());
    GameStats shipped;
    EXPECT_EQ(problems(), Texts{});
    EXPECT_EQ(shipped.getStat("caravans.delay"), 3.0f);

    for (const Documented& range : readmeRanges()) {
        SCOPED_TRACE(range.path);
        for (const double end : {range.min, range.max}) {
            std::ostringstream value;
            value.precision(17);
            value << end;
            folder.write("assets/stats.json", spoiled(range.path, value.str()));
            log.clear();
            GameStats stats;
            EXPECT_EQ(problems(), Texts{});
            EXPECT_EQ(stats.getStat(range.path), static_cast<float>(end)) << "read as before";
        }
    }
    // Null and booleans keep their readings where those are in range.
    folder.write("assets/stats.json", spoiled("statChanges.tenant.morale", "null"));
    log.clear();
    GameStats withNull;
    EXPECT_EQ(problems(), Texts{});
    EXPECT_EQ(withNull.getStat("statChanges.tenant.morale"), 0.0f);
}

// Every key the reader checks is in the README's table, and is refused just
// past either end of the range the README gives it.
TEST_F(BadTuningTest, EveryKeyIsRefusedJustPastEachEndOfItsRangeInTheReadme) {
    const std::vector<Documented> documented = readmeRanges();
    std::vector<std::string> documentedKeys;
    for (const Documented& range : documented) {
        documentedKeys.push_back(range.path);
    }
    std::vector<std::string> checkedKeys;
    for (const GameStats::Range& range : GameStats::ranges()) {
        checkedKeys.push_back(range.path);
    }
    std::sort(documentedKeys.begin(), documentedKeys.end());
    std::sort(checkedKeys.begin(), checkedKeys.end());
    EXPECT_EQ(documentedKeys, checkedKeys);

    for (const Documented& range : documented) {
        // A millionth of the range's width, rounded down to a power of ten: 0.001 past 2 to 3600.
        const double past = std::pow(10.0, std::floor(std::log10(range.max - range.min)) - 6.0);
        const std::string accepted = orva::numberText(range.min) + " to " + orva::numberText(range.max);
        for (const double value : {range.min - past, range.max + past}) {
            const std::string text = orva::numberText(value);
            SCOPED_TRACE(range.path + " = " + text);
            folder.write("assets/stats.json", spoiled(range.path, text));
            log.clear();
            GameStats stats;
            EXPECT_EQ(problems(), Texts{tuningFile + outOfRange(range.path, accepted, text)});
        }
    }
}

TEST_F(BadTuningTest, ARootThatIsNotAnObjectIsRefusedOnceAndAFileThatDoesNotParseIsNotCheckedAgain) {
    folder.write("assets/stats.json", "[1, 2]");
    GameStats list;
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{std::string(tuningFile) +
                    "the root must be an object of tuning numbers, not a list; the file is refused. Fix the file."});
    log.clear();
    folder.write("assets/stats.json", "{");
    GameStats broken;
    EXPECT_EQ(log.texts(Log::Level::Error).size(), 1u) << "the parse error alone";
}

// The game started on a spoiled tuning file (one that would hang it, adding
// tenants without end) ends at once with the reason: the reader's refusal is
// wired to the start. The reader's own tests above run the table of cases.
class BadTuningGameTest : public TowerGameTest {};

TEST_F(BadTuningGameTest, TheGameEndsAtStartWithTheReasonInsteadOfHangingOrPlayingOn) {
    Log::throwOnError = true;
    const std::string stats = spoiled("startingResources.tenants", "1e308");
    EXPECT_EXIT(start(stats), testing::ExitedWithCode(1),
                "Tuning file \"assets/stats\\.json\": \"startingResources\\.tenants\" must be a number from 0 to "
                "10000, not 1e\\+308");
}
