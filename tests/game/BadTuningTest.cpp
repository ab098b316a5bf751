#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "TowerGameFixture.h"

#include "GameStats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <json/writer.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const char* const where = "Tuning file \"assets/stats.json\": ";
const char* const refused = "; the file is refused. Fix the value.";

std::string shippedTuning() {
    std::ifstream in(TOWER_SOURCE_DIR "/assets/stats.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
    return "\"" + path + "\" must be a number from " + range + ", not " + found + refused;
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
        {"caravans", "3", "\"caravans\" must be an object of tuning numbers, not 3" + std::string(refused)},
    };
    for (const Spoil& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        folder.write("assets/stats.json", spoiled(c.path, c.value));
        log.clear();
        GameStats stats;
        EXPECT_EQ(log.texts(Log::Level::Error), Texts{where + c.error});
    }
}

TEST_F(BadTuningTest, TheShippedFileAndTheEndsOfEveryRangeLoadWithoutAWord) {
    folder.write("assets/stats.json", shippedTuning());
    GameStats shipped;
    EXPECT_EQ(problems(), Texts{});
    EXPECT_EQ(shipped.getStat("caravans.delay"), 3.0f);

    for (const GameStats::Range& range : GameStats::ranges()) {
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

TEST_F(BadTuningTest, ARootThatIsNotAnObjectIsRefusedOnceAndAFileThatDoesNotParseIsNotCheckedAgain) {
    folder.write("assets/stats.json", "[1, 2]");
    GameStats list;
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{std::string(where) +
                    "the root must be an object of tuning numbers, not a list; the file is refused. Fix the file."});
    log.clear();
    folder.write("assets/stats.json", "{");
    GameStats broken;
    EXPECT_EQ(log.texts(Log::Level::Error).size(), 1u) << "the parse error alone";
}

// The game starts on each spoiled file players have tried: it ends at once with
// the reason, never hangs, allocates gigabytes or plays on.
class BadTuningGameTest : public TowerGameTest {};

TEST_F(BadTuningGameTest, TheGameEndsAtStartWithTheReasonInsteadOfHangingOrPlayingOn) {
    const std::vector<Spoil> cases = {
        {"startingResources.tenants", "1e308", "startingResources.tenants"},
        {"startingResources.tenants", "-3", "startingResources.tenants"},
        {"startingResources.floors", "100000", "startingResources.floors"},
        {"tickDuration", "0", "tickDuration"},
        {"tickDuration", "-1", "tickDuration"},
        {"caravans.delay", "0", "caravans.delay"},
        {"statChanges.tenant.moneyGen", "", "statChanges.tenant.moneyGen"},
    };
    Log::throwOnError = true;
    for (const Spoil& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        const std::string stats = spoiled(c.path, c.value);
        EXPECT_EXIT(start(stats), testing::ExitedWithCode(1),
                    "Tuning file \"assets/stats\\.json\": \"" + c.error + "\"");
    }
}
