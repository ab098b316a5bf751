/*
 * These tests cover GameStats, which reads a JSON tuning file when it is built and answers dotted
 * paths through nested objects with a float. Each test writes the file into the scratch folder,
 * builds GameStats, then compares the value returned with the error lines captured from the log. A
 * missing piece, a value that is not a number or a path through a value that is not an object each
 * logs an error and reads as 0. A file that cannot be opened or parsed leaves stats null, and with
 * Log::throwOnError set such an error ends the process with code 1.
 */
#include "FailingOpen.h"
#include "LogCapture.h"
#include "ScratchDir.h"

#include "GameStats.h"
#include "core/FileUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The comment line must be accepted by the reader; the values cover every kind a lookup can meet:
// number, negative, null, booleans, string, array and a top-level number.
const char* const tuning = R"({
    // comments are allowed
    "caravans": {"delay": 3},
    "tickMultipliers": {"food": 0.5, "money": -2},
    "statChanges": {"tenant": {"weight": 0.25, "morale": null, "flag": true, "off": false}},
    "name": "tower",
    "list": [1, 2],
    "top": 7
})";

class GameStatsTest : public ::testing::Test {
protected:
    ScratchDir folder;
    LogCapture log;

    // Only error-level lines are compared, so warnings never make a case fail.
    Texts errors() const { return log.texts(Log::Level::Error); }
};

} // namespace

TEST_F(GameStatsTest, PathsWalkTheNestedObjectsToANumber) {
    folder.write("assets/stats.json", tuning);
    GameStats stats;
    struct Case {
        const char* path;
        float value;
        Texts errors;
    };
    // A missing piece logs one line for itself and one for each piece after it: "Caravans.delay"
    // gives two, because "delay" is then sought on nothing.
    const std::vector<Case> cases = {
        {"caravans.delay", 3.0f, {}},
        {"tickMultipliers.food", 0.5f, {}},
        {"tickMultipliers.money", -2.0f, {}},
        {"statChanges.tenant.weight", 0.25f, {}},
        {"top", 7.0f, {}},
        {"statChanges.tenant.morale", 0.0f, {}}, // null reads as 0 without a word
        {"statChanges.tenant.flag", 1.0f, {}},
        {"statChanges.tenant.off", 0.0f, {}},
        {"caravans.size", 0.0f, {"stat doesn't exist"}},
        {"Caravans.delay", 0.0f, {"stat doesn't exist", "stat doesn't exist"}}, // every piece after is missing too
        {"tickMultipliers.weight.extra", 0.0f, {"stat doesn't exist", "stat doesn't exist"}},
        // Where JsonCpp would throw, the path is reported and reads as 0.
        {"caravans", 0.0f, {"stat \"caravans\" is not a number"}},
        {"name", 0.0f, {"stat \"name\" is not a number"}},
        {"list", 0.0f, {"stat \"list\" is not a number"}},
        {"caravans.delay.days", 0.0f, {"stat \"caravans.delay.days\" leads through a value that is not an object"}},
        {"list.0", 0.0f, {"stat \"list.0\" leads through a value that is not an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing before each lookup keeps every case's errors apart from the last one's.
        log.clear();
        EXPECT_EQ(stats.getStat(c.path), c.value);
        EXPECT_EQ(errors(), c.errors);
    }
    // Lookups, failed ones included, must leave the parsed document unchanged.
    EXPECT_EQ(stats.stats["caravans"]["delay"].asInt(), 3) << "the document stays as read";
}

TEST_F(GameStatsTest, AFileThatDoesNotParseIsReportedAndKnowsNoStat) {
    folder.write("assets/stats.json", R"({"caravans": {"delay": 3}, "tickDuration": )");
    GameStats stats;
    ASSERT_EQ(errors().size(), 1u);
    // rfind at position 0 checks for a prefix, since the parser's own wording follows the
    // location.
    EXPECT_EQ(errors()[0].rfind("JSON file \"assets/stats.json\" does not parse: line 1, column 44: ", 0), 0u)
        << errors()[0];
    EXPECT_TRUE(stats.stats.isNull()) << "nothing half read is kept";
    log.clear();
    EXPECT_EQ(stats.getStat("caravans.delay"), 0.0f);
    // With a null document "caravans" is missing and so is "delay" after it, giving two lines.
    EXPECT_EQ(errors(), (Texts{"stat doesn't exist", "stat doesn't exist"}));
}

// Each says why and what to do.
TEST_F(GameStatsTest, AMissingFileIsReportedByTheReader) {
    GameStats stats("assets/nowhere.json");
    EXPECT_EQ(errors(), Texts{"File \"assets/nowhere.json\" could not be opened for reading (No such file or "
                              "directory). Put back the game's own tuning file."});
    EXPECT_TRUE(stats.stats.isNull());

    log.clear();
    folder.write("assets/stats.json", "{\"tickDuration\": 10,}");
    GameStats spoiled;
    EXPECT_EQ(errors(), Texts{"JSON file \"assets/stats.json\" does not parse: line 1, column 21: Missing '}' or object "
                              "member name. Fix the file, or put back the game's own."});

    // With no descriptor left the file is not to blame.
    log.clear();
    {
        // Within this scope opening the path fails with EMFILE, so the message gives the system's
        // reason and the generic advice rather than blaming the file.
        const FailingOpen failing("assets/stats.json", EMFILE);
        GameStats unopened;
        EXPECT_TRUE(unopened.stats.isNull());
    }
    EXPECT_EQ(errors(), Texts{"File \"assets/stats.json\" could not be opened for reading (Too many open files). " +
                              orva::adviceFor(EMFILE)});
}

TEST_F(GameStatsTest, TheGameEndsAtABrokenFileOrAMissingStat) {
    folder.write("assets/broken.json", "{");
    // Every number the game reads is there and in range, so the file loads.
    std::filesystem::copy_file(TOWER_SOURCE_DIR "/assets/stats.json", "assets/stats.json");
    Log::throwOnError = true;
    // EXPECT_EXIT runs the statement in a child process, so this test goes on after the exit.
    EXPECT_EXIT(GameStats("assets/broken.json"), testing::ExitedWithCode(1),
                "JSON file \"assets/broken.json\" does not parse: line 1, column 2: ");
    GameStats stats;
    EXPECT_EQ(stats.getStat("caravans.delay"), 3.0f);
    EXPECT_EXIT(stats.getStat("caravans.size"), testing::ExitedWithCode(1), "stat doesn't exist");
}
