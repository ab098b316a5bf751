/*
 * Checks the assets shipped in the source tree rather than test copies. The stats test reads every
 * key the game looks up, one at a time, and then checks that a few of them hold values the rules
 * can work with. The buildings test builds a scenario on the fly that gives each building id a
 * texture and each of its mesh ids a mesh, writes it next to the shipped building definitions, and
 * then constructs the resource manager, which loads both. Each definition must then resolve with
 * its meshes, its texture, its flags and a description that starts with its effects.
 */
#include "FileContent.h"
#include "GameAssetsFixture.h"
#include "LogCapture.h"

#include "AssetBuilding.h"
#include "GameStats.h"
#include "MY_ResourceManager.h"

#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Reads straight from the source assets folder, not the fixture's working folder, so the tests see
// exactly what ships.
std::string shipped(const std::string& file) {
    return fileContent(std::string(TOWER_SOURCE_DIR) + "/assets/" + file);
}

} // namespace

TEST(ShippedStatsTest, EveryStatTheGameReadsIsThereAndKeepsTheRulesMeaningful) {
    LogCapture log;
    GameStats stats(std::string(TOWER_SOURCE_DIR) + "/assets/stats.json");
    // Keys are dotted paths into nested objects, such as "startingResources.money" for the money
    // field inside startingResources.
    std::vector<std::string> keys = {"tickDuration", "bg.r", "bg.g", "bg.b", "caravans.delay", "floodedWeight"};
    for (const char* resource : {"money", "morale", "food", "weight", "capacity", "tenants", "floors"}) {
        keys.push_back(std::string("startingResources.") + resource);
    }
    for (const char* multiplier : {"money", "morale", "food", "weight"}) {
        keys.push_back(std::string("tickMultipliers.") + multiplier);
    }
    for (const char* change : {"morale", "food", "money", "moraleGen", "foodGen", "moneyGen", "weight"}) {
        keys.push_back(std::string("statChanges.tenant.") + change);
    }
    // Each key is read on its own with the log cleared first, so any error it logs is tied to that
    // key through the trace, and the parsed root must still be an object after each lookup.
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        log.clear();
        stats.getStat(key);
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        EXPECT_TRUE(stats.stats.isObject());
    }
    EXPECT_GT(stats.getStat("tickDuration"), 0.0f);
    // The value is cast to int before the comparison, so a delay of 0.9 counts as 0 and fails.
    EXPECT_GE(static_cast<int>(stats.getStat("caravans.delay")), 1) << "below 1 no caravan would ever come";
    EXPECT_GE(stats.getStat("startingResources.tenants"), 1.0f) << "without tenants the game is over at once";
    EXPECT_GE(static_cast<int>(stats.getStat("startingResources.floors")), 1);
    EXPECT_GT(stats.getStat("tickMultipliers.weight"), 0.0f) << "the water must rise";
    // The background colour channels are read as floats from 0 to 1.
    for (const char* colour : {"bg.r", "bg.g", "bg.b"}) {
        EXPECT_GE(stats.getStat(colour), 0.0f);
        EXPECT_LE(stats.getStat(colour), 1.0f);
    }
}

using ShippedBuildingsTest = GameAssetsTest;

// The shipped definitions over a main scenario holding every mesh and texture
// id the game's art provides: all of them build without a word.
TEST_F(ShippedBuildingsTest, EveryBuildingTypeIsDefinedWithItsArtAndRules) {
    // The map is ordered by building id, which is also the order in which the scenario entries are
    // written below.
    const std::map<std::string, std::vector<std::string>> meshesOf = {
        {"support", {"support"}},
        {"balloon", {"balloon"}},
        {"room", {"room-1", "room-2", "room-3"}},
        {"stairs", {"stairs"}},
        {"foodcourt", {"foodcourt-1", "foodcourt-2"}},
        {"supplies", {"supplies-1", "supplies-2"}},
        {"empty", {"empty"}},
        {"blocked", {"blocked"}},
    };
    std::string entries;
    for (const auto& building : meshesOf) {
        // Every texture and mesh points at the same image and model, so only the ids decide what
        // resolves; each entry ends with a comma.
        entries += R"({"id": ")" + building.first +
                   R"(", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},)";
        for (const std::string& mesh : building.second) {
            entries += R"({"id": ")" + mesh + R"(", "type": "mesh", "src": "triangle.obj"},)";
        }
    }
    // Removes the comma left by the last entry so the array is valid JSON; this needs at least one
    // entry.
    entries.pop_back();
    folders.write("assets/scenario.json", "{\"assets\": [" + entries + "]}");
    folders.write("assets/buildings.json", shipped("buildings.json"));
    // Construction loads the scenario and the building definitions, so any errors or warnings from
    // the load are already logged by the next line.
    resources = std::make_unique<MY_ResourceManager>();
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(warnings().empty()) << warnings().front();

    // A single asset kind, holding exactly one definition per id in the map, means no building is
    // missing and none is extra.
    ASSERT_EQ(MY_ResourceManager::buildings->assets.size(), 1u) << "only building definitions";
    EXPECT_EQ(MY_ResourceManager::buildings->assets.at("building").size(), meshesOf.size());
    for (const auto& expected : meshesOf) {
        SCOPED_TRACE(expected.first);
        AssetBuilding* building = MY_ResourceManager::getBuilding(expected.first);
        ASSERT_NE(building, nullptr);
        ASSERT_EQ(building->meshes.size(), expected.second.size());
        // Every mesh variant must carry only the texture whose id is the building's own id.
        for (MeshInterface* variant : building->meshes) {
            EXPECT_EQ(variant->textures,
                      std::vector<Texture*>{MY_ResourceManager::scenario->getTexture(expected.first)->texture});
        }
        EXPECT_GE(building->cost, 0.0f);
        // The effects text is rebuilt from the definition's own numbers; the description must
        // begin with it and go on past it.
        const std::string effects = AssetBuilding::describeEffects(building->cost, building->weight,
                                                                   building->capacity, building->foodGen,
                                                                   building->moraleGen, building->moneyGen, "");
        EXPECT_EQ(building->description.compare(0, effects.size(), effects), 0);
        EXPECT_GT(building->description.size(), effects.size()) << "every building explains itself";
    }

    // Builds the set flags into a string in a fixed order, so "support " means support is set and
    // the other two are not.
    auto flags = [](const std::string& id) {
        AssetBuilding* b = MY_ResourceManager::getBuilding(id);
        return std::string(b->support ? "support " : "") + (b->empty ? "empty " : "") + (b->aerial ? "aerial" : "");
    };
    EXPECT_EQ(flags("support"), "support ");
    EXPECT_EQ(flags("balloon"), "aerial");
    EXPECT_EQ(flags("empty"), "empty ");
    for (const char* plain : {"room", "stairs", "foodcourt", "supplies", "blocked"}) {
        EXPECT_EQ(flags(plain), "") << plain;
    }
    EXPECT_LT(MY_ResourceManager::getBuilding("balloon")->weight, 0.0f) << "balloons lift the tower";
    EXPECT_GT(MY_ResourceManager::getBuilding("room")->capacity, 0.0f);
    EXPECT_GT(MY_ResourceManager::getBuilding("supplies")->foodGen, 0.0f);
    EXPECT_GT(MY_ResourceManager::getBuilding("foodcourt")->moraleGen, 0.0f);
    EXPECT_EQ(MY_ResourceManager::getBuilding("empty")->cost, 0.0f);
    EXPECT_EQ(MY_ResourceManager::getBuilding("blocked")->cost, 0.0f);
}
