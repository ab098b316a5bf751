#include "TowerGameFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_Scene_Main.h"

#include <string>
#include <vector>

// A blocked cell (a core cell of an upper floor with no support below) takes
// nothing, not even the "empty" kind that clears every other cell: the click
// is refused with its message and the blocked building stays, untouched.
TEST_F(TowerGameTest, NothingGoesOnABlockedCellNotEvenTheEmptyKind) {
    // A long turn: no turn's messages come between a click and its answer.
    std::string stats = scriptedStats;
    stats.replace(stats.find("\"tickDuration\": 2"), 17, "\"tickDuration\": 100");
    start(stats);
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->setViewedFloor(1);
    steps(60); // the camera rises to the floor in view
    s->selectBuilding("empty");

    // Over the stairs below, and over nothing that carries it.
    for (const auto& cell : {std::pair<int, int>{1, 1}, {3, 3}}) {
        SCOPED_TRACE(std::to_string(cell.first) + ", " + std::to_string(cell.second));
        Building* blocked = s->floors.at(1)->cells[cell.first][cell.second]->building;
        ASSERT_NE(blocked, nullptr);
        ASSERT_EQ(blocked->definition->id, "blocked");
        const float weight = s->weight;
        s->showMessage(L"-");
        const glm::vec3 at = cellOnScreen(cell.first, cell.second);
        click(at.x, at.y);
        Building* now = s->floors[1]->cells[cell.first][cell.second]->building;
        EXPECT_EQ(now, blocked) << "the very same building";
        EXPECT_EQ(now == nullptr ? "(none)" : now->definition->id, "blocked");
        EXPECT_FLOAT_EQ(s->weight, weight);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().front(), L"You can't place that building here.");
    }

    // "empty" on a built cell of that floor is taken, so the clicks above did
    // reach the cells they name.
    s->placeBuilding("balloon", glm::ivec3(0, 1, 3), true);
    s->showMessage(L"-");
    const glm::vec3 at = cellOnScreen(0, 3);
    click(at.x, at.y);
    EXPECT_EQ(s->floors[1]->cells[0][3]->building->definition->id, "empty");
    EXPECT_NE(messages().front(), L"You can't place that building here.");
}

namespace {

// What the tower's buildings add up to, and the money and tenants.
struct Totals {
    float weight, foodGen, moraleGen, moneyGen, capacity, tenants, money;
};

Totals totalsOf(const MY_Scene_Main* s) {
    return {s->weight, s->foodGen, s->moraleGen, s->moneyGen, s->capacity, s->tenants, s->money};
}

void expectTotals(const Totals& actual, const Totals& expected) {
    EXPECT_FLOAT_EQ(actual.weight, expected.weight);
    EXPECT_FLOAT_EQ(actual.foodGen, expected.foodGen);
    EXPECT_FLOAT_EQ(actual.moraleGen, expected.moraleGen);
    EXPECT_FLOAT_EQ(actual.moneyGen, expected.moneyGen);
    EXPECT_FLOAT_EQ(actual.capacity, expected.capacity);
    EXPECT_FLOAT_EQ(actual.tenants, expected.tenants);
    EXPECT_FLOAT_EQ(actual.money, expected.money);
}

} // namespace

// A support built, cleared and built again under a cell of the floor above:
// a blocked cell there becomes empty and buildable; anything else built there
// stays standing, the very same building, with what it adds to the tower.
TEST_F(TowerGameTest, ASupportBuiltUnderABuildingLeavesItStanding) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->money = 1000.0f;
    struct Case {
        const char* name;
        int x, z;
        // Put on the floor above between the first support and its clearing; "" for nothing.
        const char* above;
        // What stands above once the support is built again, and whether it
        // is the building that stood there before.
        const char* aboveAfter;
        bool kept;
        // A room may be built above after that.
        bool roomFits;
    };
    const std::vector<Case> cases = {
        {"a room", 3, 3, "room", "room", true, false},
        {"stairs", 3, 4, "stairs", "stairs", true, false},
        // A player builds supports in the core only; the rule is the placement's own.
        {"a balloon on the rim", 0, 2, "balloon", "balloon", true, false},
        {"a blocked cell", 4, 4, "blocked", "empty", false, true},
        {"the empty cell the first support opened", 4, 3, "", "empty", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* below = s->floors.at(0)->cells[c.x][c.z];
        Cell* above = s->floors.at(1)->cells[c.x][c.z];
        const bool rim = c.x == 0 || c.x == 5 || c.z == 0 || c.z == 5;
        ASSERT_EQ(above->building->definition->id, rim ? "empty" : "blocked");

        s->placeBuilding("support", glm::ivec3(c.x, 0, c.z), false);
        ASSERT_EQ(below->building->definition->id, "support");
        EXPECT_EQ(above->building->definition->id, "empty") << "the first support opens the cell above";
        if (*c.above != '\0') {
            s->placeBuilding(c.above, glm::ivec3(c.x, 1, c.z), true);
        }
        s->placeBuilding("empty", glm::ivec3(c.x, 0, c.z), false);
        ASSERT_EQ(below->building->definition->id, "empty");
        const Building* standing = above->building;
        EXPECT_EQ(standing->definition->id, *c.above != '\0' ? c.above : "empty") << "clearing the support keeps it";

        const Totals before = totalsOf(s);
        s->placeBuilding("support", glm::ivec3(c.x, 0, c.z), false);
        ASSERT_EQ(below->building->definition->id, "support");
        ASSERT_NE(above->building, nullptr);
        EXPECT_EQ(above->building->definition->id, c.aboveAfter);
        if (c.kept) {
            EXPECT_EQ(above->building, standing) << "the very same building";
        }
        // The support's own weight and cost, nothing of what stood above lost or added.
        Totals expected = before;
        expected.weight += 0.5f;
        expected.money -= 10.0f;
        expectTotals(totalsOf(s), expected);

        s->setViewedFloor(1);
        s->selectBuilding("room");
        EXPECT_EQ(s->canPlace(c.x, c.z), c.roomFits);
        if (c.roomFits) {
            s->placeBuilding("room", glm::ivec3(c.x, 1, c.z), false);
            EXPECT_EQ(above->building->definition->id, "room");
            expected.capacity += 4.0f;
            expected.weight += 1.0f;
            expected.money -= 25.0f;
            expectTotals(totalsOf(s), expected);
        }
        s->setViewedFloor(0);
    }
    EXPECT_TRUE(errors().empty());
}
