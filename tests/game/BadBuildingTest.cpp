/*
 * Tests how building definitions are checked when a scenario file is read. The checks cover wrong
 * kinds of values, amounts past a million either way, mesh ids the main scenario lacks, overlong
 * mesh lists, and variants that would pass the game's mesh or memory budget. Each refusal is one
 * error naming the building, the file and the key, followed by a suggested fix. SetUp registers
 * the building type and loads the main scenario before any test reads "assets/buildings.json".
 * Mesh ids are looked up in that scenario. The budget test also checks that the shared budgets
 * return to their earlier use once the scenarios are gone.
 */
#include "GameAssetsFixture.h"

#include "AssetBuilding.h"
#include "MY_ResourceManager.h"
#include "ScenarioFolders.h"
#include "SmallBudget.h"

#include "assets/Asset.h"
#include "assets/Scenario.h"
#include "assets/ResourceManager.h"
#include "core/Budget.h"
#include "rendering/MeshInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// These three pieces make up most expected messages. A key inside "generates" is named after a
// comma instead of this colon form.
const std::string where = R"(Asset "room" (building) in "assets/buildings.json": )";
const std::string refused = "; the file is refused. ";
const std::string fix = "Fix the value, or remove the key for the default ";

} // namespace

// Building definitions read as the game reads them: the main scenario first,
// then "assets/buildings.json" with one spoiled entry.
class BadBuildingTest : public GameAssetsTest {
protected:
    void SetUp() override {
        GameAssetsTest::SetUp();
        Asset::registerType("building", AssetBuilding::create);
        MY_ResourceManager::scenario = new Scenario("assets/scenario.json");
        ResourceManager::resources.push_back(MY_ResourceManager::scenario);
    }

    // The errors of reading a definition of the room with the members given
    // besides a mesh.
    Texts errorsReading(const std::string& members) {
        // The members go between the type and a valid mesh list, so any error comes from them
        // alone.
        return errorsReadingScenario(folders, log, "assets/buildings.json",
                                     R"({"assets": [{"id": "room", "type": "building", )" + members +
                                         R"(, "meshes": ["triangle"]}]})");
    }
};

TEST_F(BadBuildingTest, AValueOfTheWrongKindRefusesTheFileNamingTheBuildingTheKeyAndTheDefault) {
    struct Case {
        const char* members;
        std::string error;
    };
    // The suggested default follows the kind: 0 for numbers, false for true-or-false keys, "" for
    // strings.
    const std::vector<Case> cases = {
        {R"("cost": "ten")", where + R"("cost" must be a number, not "ten")" + refused + fix + "0."},
        // The JSON library would take true for 1 (and the panel would show -1 money).
        {R"("cost": true)", where + R"("cost" must be a number, not true)" + refused + fix + "0."},
        {R"("weight": false)", where + R"("weight" must be a number, not false)" + refused + fix + "0."},
        {R"("generates": {"food": true})",
         R"(Asset "room" (building) in "assets/buildings.json", "generates": "food" must be a number, not true)" +
             refused + fix + "0."},
        {R"("weight": {"kg": 3})", where + R"("weight" must be a number, not an object)" + refused + fix + "0."},
        {R"("capacity": [4])", where + R"("capacity" must be a number, not a list)" + refused + fix + "0."},
        {R"("support": "yes")", where + R"("support" must be true or false, not "yes")" + refused + fix + "false."},
        {R"("empty": [])", where + R"("empty" must be true or false, not a list)" + refused + fix + "false."},
        {R"("aerial": "no")", where + R"("aerial" must be true or false, not "no")" + refused + fix + "false."},
        {R"("description": ["A", "room"])",
         where + R"("description" must be a string, not a list)" + refused + fix + "\"\"."},
        {R"("generates": "lots")",
         where + R"("generates" must be an object of "food", "morale" and "money", not "lots")" + refused +
             "Fix the value, or remove the key for none."},
        {R"("generates": {"money": "ten"})",
         R"(Asset "room" (building) in "assets/buildings.json", "generates": "money" must be a number, not "ten")" +
             refused + fix + "0."},
        {R"("textures": "moss")",
         where + R"("textures" must be a list of ids, not "moss")" + refused +
             "Fix the value, or remove the key for the default texture."},
        {R"("textures": [{"id": "moss"}])", where + R"("textures"[0] must be an id, not an object)" + refused +
                                                "Fix the value."},
        // A long string is cut in the message.
        {R"("cost": "a price far too long to show in a message whole")",
         where + R"("cost" must be a number, not "a price far too long to ...")" + refused + fix + "0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        EXPECT_EQ(errorsReading(c.members), Texts{c.error});
    }
    // Amounts past a million either way, which trips would soon make infinite.
    const std::string bounds = " must be a number from -1000000 to 1000000, not ";
    // Huge numbers are shown in exponent form, such as 1e+308. These messages offer no default.
    const std::vector<Case> huge = {
        {R"("cost": 1e308)", where + R"("cost")" + bounds + "1e+308" + refused + "Fix the value."},
        {R"("weight": -2000000)", where + R"("weight")" + bounds + "-2000000" + refused + "Fix the value."},
        {R"("capacity": 1e39)", where + R"("capacity")" + bounds + "1e+39" + refused + "Fix the value."},
        {R"("generates": {"food": 1e300})",
         R"(Asset "room" (building) in "assets/buildings.json", "generates": "food")" + bounds + "1e+300" +
             refused + "Fix the value."},
    };
    for (const Case& c : huge) {
        SCOPED_TRACE(c.members);
        EXPECT_EQ(errorsReading(c.members), Texts{c.error});
    }
    // The bounds themselves, 1000000 and -1000000, are accepted.
    EXPECT_EQ(errorsReading(R"("cost": 1000000, "weight": -1000000, "generates": {"money": -1000000})"), Texts{});
    // Values the JSON library converts are read as it converts them, without a word.
    EXPECT_EQ(errorsReading(R"("cost": 10, "support": 1, "description": 5)"), Texts{});

    // A mesh id the main scenario lacks is named with the building, the key
    // and the file it was looked for in.
    EXPECT_EQ(errorsReadingScenario(folders, log, "assets/buildings.json",
                                    R"({"assets": [{"id": "room", "type": "building", )"
                                    R"("meshes": ["triangle", "no-such-mesh"]}]})"),
              Texts{where + R"("meshes"[1] must be the id of a mesh in "assets/scenario.json", not "no-such-mesh")" +
                    refused + R"(Fix the id, or add the mesh to "assets/scenario.json".)"});
}

TEST_F(BadBuildingTest, InTheGameACostOfTenInWordsEndsTheStartWithTheReason) {
    folders.write("assets/buildings.json",
                  R"({"assets": [{"id": "room", "type": "building", "cost": "ten", "meshes": ["triangle"]}]})");
    // With throwOnError on, the first refusal ends the start with exit code 1. Parentheses and
    // dots are escaped because the text is a regex.
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/buildings.json"), testing::ExitedWithCode(1),
                R"(Asset "room" \(building\) in "assets/buildings\.json": "cost" must be a number, not "ten"; the )"
                R"(file is refused\. Fix the value, or remove the key for the default 0\.)");
}

// Each variant is a copy of its mesh: a list of many references is refused
// before any copy is made, and the variants of all definitions count to the
// game's mesh budgets, all of one definition weighed before the first copy:
// the definition that would pass them is refused.
TEST_F(BadBuildingTest, AListOfManyMeshIdsIsRefusedAndSoIsTheDefinitionWhoseVariantsPassTheMeshBudget) {
    // Builds a comma-separated list of count copies of "triangle".
    const auto ids = [](std::size_t count) {
        std::string list;
        for (std::size_t i = 0; i < count; ++i) {
            list += i > 0 ? ", \"triangle\"" : "\"triangle\"";
        }
        return list;
    };
    const auto building = [&ids](const std::string& id, std::size_t count) {
        return R"({"id": ")" + id + R"(", "type": "building", "meshes": [)" + ids(count) + "]}";
    };
    orva::Budget& meshBudget = orva::meshBudget();
    orva::Budget& memoryBudget = orva::memoryBudget();
    // Baselines of the shared budgets, checked again at the end.
    const std::uint64_t meshesBefore = meshBudget.used();
    const std::uint64_t bytesBefore = memoryBudget.used();
    {
        // 10000 ids against the limit of 64 named in the message.
        folders.write("assets/buildings.json", R"({"assets": [)" + building("room", 10000) + "]}");
        log.clear();
        Scenario buildings("assets/buildings.json");
        EXPECT_EQ(errors(), Texts{where + R"("meshes" lists 10000 mesh ids, more than the 64 a building may list)" +
                                  refused + "List each variant once."});
        const auto* room = dynamic_cast<AssetBuilding*>(buildings.getAsset("building", "room"));
        ASSERT_NE(room, nullptr);
        // The room is kept without meshes. The whole list is dropped, not cut to 64 ids.
        EXPECT_TRUE(room->meshes.empty());
        EXPECT_EQ(meshBudget.used(), meshesBefore) << "no copy was made";
    }

    // A copy of the triangle, three vertices and three indices in memory and on
    // the card, and the mesh's objects.
    const std::uint64_t triangle = 2 * (3 * sizeof(Vertex) + 3 * sizeof(std::uint32_t)) + MeshInterface::objectBytes;
    const std::size_t listed = AssetBuilding::maxListedMeshes;
    const std::size_t meshesLeft = meshBudget.left();
    const struct {
        const char* what;
        orva::Budget& budget;
        std::uint64_t limit;
        std::size_t buildings;
        std::size_t variants; // of each
        std::size_t fit;      // buildings
        std::uint64_t each;   // what one building's variants take of the budget
    } cases[] = {
        {"buildings of as many variants as one may list, one more than the game may hold", meshBudget,
         meshBudget.limit, meshesLeft / listed + 1, listed, meshesLeft / listed, listed},
        {"variants past the bytes the game's assets may hold", memoryBudget, bytesBefore + 5 * triangle, 2, 3, 1,
         3 * triangle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallBudget smaller(c.budget.limit, c.limit);
        std::string entries;
        for (std::size_t b = 0; b < c.buildings; ++b) {
            entries += (b > 0 ? ", " : "") + building("b" + std::to_string(b), c.variants);
        }
        folders.write("assets/buildings.json", R"({"assets": [)" + entries + "]}");
        log.clear();
        const std::uint64_t usedBefore = c.budget.used();

        Scenario buildings("assets/buildings.json");

        // The error names b<fit>, the first building that does not fit. The total it reports
        // counts that building's variants on top of those already kept.
        EXPECT_EQ(errors(), Texts{R"(Asset "b)" + std::to_string(c.fit) +
                                  R"(" (building) in "assets/buildings.json": its variants would hold )" +
                                  c.budget.amountText(c.each) + ", bringing what the game's assets hold to " +
                                  c.budget.pastLimitText(usedBefore + (c.fit + 1) * c.each) + ", past the " +
                                  c.budget.amountText(c.budget.limit) +
                                  " they may hold; the entry was refused. Use fewer or smaller meshes."});
        // Only the buildings that fit are kept, and each budget has grown by exactly their
        // variants.
        EXPECT_EQ(buildings.assets.at("building").size(), c.fit);
        EXPECT_EQ(meshBudget.used() - meshesBefore, c.fit * c.variants);
        EXPECT_EQ(memoryBudget.used() - bytesBefore, c.fit * c.variants * triangle);
    }
    // The scenarios from the cases are gone here, and so is every copy they made.
    EXPECT_EQ(meshBudget.used(), meshesBefore);
    EXPECT_EQ(memoryBudget.used(), bytesBefore);
}
