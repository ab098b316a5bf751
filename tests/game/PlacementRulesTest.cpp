#include "TowerGameFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_Scene_Main.h"

#include <string>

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
