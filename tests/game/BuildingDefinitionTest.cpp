/*
 * Checks how a building definition is read from a JSON entry and how its description text is
 * composed. The formatter describeEffects is tested on its own through a table of cases. The other
 * tests go through AssetBuilding::create with a null second argument and entries that list no
 * meshes, so nothing is looked up. Each of those tests therefore also expects the one no-mesh
 * error in the captured log, after any error for a value of the wrong kind. With Log::throwOnError
 * set, the same entry ends the process with exit code 1.
 */
#include "JsonText.h"
#include "LogCapture.h"

#include "AssetBuilding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The exact text of the no-mesh error for an entry whose id is "probe"; every entry passed to
// definitionOf must keep that id for the comparison to hold.
const char* const noMeshError =
    "Asset \"probe\" (building): no mesh to show; the file is refused. List at least one mesh id in \"meshes\".";

// A definition read from an entry without meshes (so nothing is looked up),
// with the one error that leaves.
std::unique_ptr<AssetBuilding> definitionOf(const std::string& entry, LogCapture& log) {
    // The unique_ptr takes over the raw pointer that create returns; the null second argument
    // leaves nothing to look meshes up in, and the entries here list none.
    std::unique_ptr<AssetBuilding> building(AssetBuilding::create(parseJson(entry), nullptr));
    // EXPECT rather than ASSERT, so the definition is still returned to the caller when the error
    // is missing.
    EXPECT_TRUE(log.contains(Log::Level::Error, noMeshError));
    return building;
}

} // namespace

// Each case gives the six effects in argument order (cost, weight, capacity, food, morale, money).
// The expected lines follow a fixed order, each value carries an explicit sign, and one empty line
// comes before the text, which is left unchanged.
TEST(BuildingDescriptionTest, EffectLinesInTheirOrderWithTheirSignsThenAnEmptyLineAndTheText) {
    struct Case {
        const char* name;
        float cost, weight, capacity, food, morale, money;
        const char* text;
        const char* expected;
    };
    // Cost and weight are shown negated, so a cost of 10 gives "-10 money" and a weight of -2
    // gives "+2 buoyancy". Capacity is hidden only at exactly zero, so 1e-9 still shows. The other
    // five are hidden while their magnitude is within the float epsilon, so 1.2e-7 shows and
    // -1.19e-7 does not. Values keep six significant digits, so 1234567 becomes 1.23457e+06.
    const std::vector<Case> cases = {
        {"no effects", 0, 0, 0, 0, 0, 0, "Quiet.", "\nQuiet."},
        {"no effects and no text", 0, 0, 0, 0, 0, 0, "", "\n"},
        {"a price is money lost, weight is buoyancy lost", 10, 3, 0, 0, 0, 0, "",
         "-10 money\n-3 buoyancy\n\n"},
        {"every effect in its order", 10, -2, 4, 1.5f, -0.5f, 5, "A room.",
         "-10 money\n+2 buoyancy\n+4 max tenants\n+1.5 food/trip\n-0.5 morale/trip\n+5 money/trip\n\nA room."},
        {"a negative price is money gained", -5, 0, 0, 0, 0, 0, "", "+5 money\n\n"},
        {"a negative capacity and generators", 0, 0, -2, -3, 0, -0.25f, "",
         "-2 max tenants\n-3 food/trip\n-0.25 money/trip\n\n"},
        {"capacity is tested against zero", 0, 0, 1e-9f, 0, 0, 0, "", "+1e-09 max tenants\n\n"},
        {"the rest against the float epsilon", 1e-9f, -1e-9f, 0, 1e-7f, -1.19e-7f, 1e-8f, "", "\n"},
        {"just above the epsilon", 1.2e-7f, 0, 0, 0, 0, 0, "", "-1.2e-07 money\n\n"},
        {"six significant digits", 1234567, 0.125f, 0, 0, 0, 100000, "",
         "-1.23457e+06 money\n-0.125 buoyancy\n+100000 money/trip\n\n"},
        {"whole numbers have no fraction", 2.5f, 0, 10, 0, 0, 0, "", "-2.5 money\n+10 max tenants\n\n"},
        {"the text stays as it is", 0, 0, 0, 0, 3, 0, "Line one.\nLine two: 100%",
         "+3 morale/trip\n\nLine one.\nLine two: 100%"},
    };
    for (const Case& c : cases) {
        // Attaches the case name to any failure, which is the only way to tell which row of the
        // table broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssetBuilding::describeEffects(c.cost, c.weight, c.capacity, c.food, c.morale, c.money, c.text),
                  c.expected);
    }
}

// Reads every key a building entry can carry. The expected description puts food 0.5 before money
// 5 because the line order is fixed, not the order of the JSON keys. Morale 0 gives no line at
// all.
TEST(BuildingDefinitionTest, AnEntryIsReadKeyByKeyAndItsDescriptionBuiltFromIt) {
    LogCapture log;
    auto building = definitionOf(R"({
        "id": "probe", "type": "building",
        "support": true, "aerial": 1, "empty": false,
        "capacity": 4, "cost": 10, "weight": -2,
        "generates": {"money": 5, "food": 0.5},
        "description": "A probe."
    })", log);
    EXPECT_EQ(building->id, "probe");
    EXPECT_EQ(building->type, "building");
    EXPECT_TRUE(building->support);
    EXPECT_TRUE(building->aerial) << "a number reads as true when it is not zero";
    EXPECT_FALSE(building->empty);
    EXPECT_EQ(building->capacity, 4.0f);
    EXPECT_EQ(building->cost, 10.0f);
    EXPECT_EQ(building->weight, -2.0f);
    EXPECT_EQ(building->moneyGen, 5.0f);
    EXPECT_EQ(building->foodGen, 0.5f);
    EXPECT_EQ(building->moraleGen, 0.0f);
    EXPECT_EQ(building->description,
              "-10 money\n+2 buoyancy\n+4 max tenants\n+0.5 food/trip\n+5 money/trip\n\nA probe.");
    // No meshes were listed, so the no-mesh error is the only error and nothing is warned.
    EXPECT_TRUE(building->meshes.empty());
    EXPECT_EQ(log.texts(Log::Level::Error), Texts{noMeshError});
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());

    // A definition is not loaded right after create; load and unload switch the flag on and off.
    EXPECT_FALSE(building->loaded);
    building->load();
    EXPECT_TRUE(building->loaded);
    building->unload();
    EXPECT_FALSE(building->loaded);
}

// Only id and type are given: booleans default to false and numbers to 0. The description is the
// empty separator line followed by an empty text, which is "\n".
TEST(BuildingDefinitionTest, MissingKeysGiveTheirDefaults) {
    LogCapture log;
    auto building = definitionOf(R"({"id": "probe", "type": "building"})", log);
    EXPECT_FALSE(building->support);
    EXPECT_FALSE(building->empty);
    EXPECT_FALSE(building->aerial);
    EXPECT_EQ(building->capacity, 0.0f);
    EXPECT_EQ(building->cost, 0.0f);
    EXPECT_EQ(building->weight, 0.0f);
    EXPECT_EQ(building->foodGen, 0.0f);
    EXPECT_EQ(building->moraleGen, 0.0f);
    EXPECT_EQ(building->moneyGen, 0.0f);
    EXPECT_EQ(building->description, "\n");
}

// Values the JSON library cannot convert are reported by key and read as the
// default instead of ending in an exception.
TEST(BuildingDefinitionTest, ValuesOfTheWrongKindAreErrorsNamingTheKey) {
    struct Case {
        const char* members;
        Texts errors;
    };
    const std::string where = "Asset \"probe\" (building)";
    const std::string orDefault = "; the file is refused. Fix the value, or remove the key for the default ";
    // Each message names the key and the kind found: object, list, or the value itself in quotes.
    // It also names the default that removing the key would give. A bad element inside "generates"
    // is reported under "generates", and "meshes" offers no default.
    const std::vector<Case> cases = {
        {R"("cost": {"amount": 3})", {where + ": \"cost\" must be a number, not an object" + orDefault + "0."}},
        {R"("weight": "heavy")", {where + ": \"weight\" must be a number, not \"heavy\"" + orDefault + "0."}},
        {R"("capacity": [4])", {where + ": \"capacity\" must be a number, not a list" + orDefault + "0."}},
        {R"("support": "yes")", {where + ": \"support\" must be true or false, not \"yes\"" + orDefault + "false."}},
        {R"("description": {"text": "x"})",
         {where + ": \"description\" must be a string, not an object" + orDefault + "\"\"."}},
        {R"("generates": 5)",
         {where + ": \"generates\" must be an object of \"food\", \"morale\" and \"money\", not 5; the file is "
                  "refused. Fix the value, or remove the key for none."}},
        {R"("generates": {"food": "lots", "money": 2})",
         {where + ", \"generates\": \"food\" must be a number, not \"lots\"" + orDefault + "0."}},
        {R"("meshes": "room-1")",
         {where + ": \"meshes\" must be a list of mesh ids, not \"room-1\"; the file is refused. Fix the value."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        LogCapture log;
        // Each case's members are spliced in after an id, a type and a comma, so a case must hold
        // complete members.
        auto building = definitionOf(std::string(R"({"id": "probe", "type": "building", )") + c.members + "}", log);
        Texts expected = c.errors;
        // The wrong-kind error comes first and the no-mesh error last, since no case yields a list
        // of meshes.
        expected.push_back(noMeshError);
        EXPECT_EQ(log.texts(Log::Level::Error), expected);
        // cost and foodGen stay 0 in every case, whether their key was wrong, bad inside
        // "generates", or absent.
        EXPECT_EQ(building->cost, 0.0f);
        EXPECT_EQ(building->foodGen, 0.0f);
    }
}

// EXPECT_EXIT runs the call in a child process. With throwOnError set, the no-mesh error ends that
// process with code 1, and the pattern only has to find "no mesh to show" in its output.
TEST(BuildingDefinitionTest, ADefinitionWithoutMeshesEndsTheGameWhenErrorsAreFatal) {
    Log::throwOnError = true;
    EXPECT_EXIT(AssetBuilding::create(parseJson(R"({"id": "probe", "type": "building"})"), nullptr),
                testing::ExitedWithCode(1), "no mesh to show");
}
