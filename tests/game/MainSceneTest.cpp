#include "TowerGameFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_Game.h"
#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "app/Game.h"
#include "assets/AssetAudio.h"
#include "assets/Scenario.h"
#include "audio/OpenAL_Sound.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Timeout.h"
#include "rendering/MeshEntity.h"
#include "ui/TextArea.h"

#include <GLFW/glfw3.h>
#include <cmath>

namespace {

std::string idAt(MY_Scene_Main* scene, unsigned floor, int x, int z) {
    Building* building = scene->floors.at(floor)->cells[x][z]->building;
    return building == nullptr ? "(none)" : building->definition->id;
}

} // namespace

// The game opens on its own scene with the tutorial over the starting tower:
// the clock stands until the third click, and the stats hold the starting
// values, the starting tenants' effects and the free buildings' effects.
TEST_F(TowerGameTest, OpensOnTheTutorialOverTheStartingTowerAndStartsAtTheThirdClick) {
    start();
    EXPECT_EQ(game->currentSceneKey, "game");
    EXPECT_EQ(game->scenes.size(), 1u) << "no splash scene";
    EXPECT_EQ(glfwGetInputMode(orva::window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    MY_Scene_Main* s = scene();

    ASSERT_EQ(s->floors.size(), 2u);
    EXPECT_EQ(idAt(s, 0, 1, 1), "stairs");
    EXPECT_EQ(idAt(s, 0, 2, 2), "room");
    EXPECT_EQ(idAt(s, 0, 2, 1), "supplies");
    EXPECT_EQ(idAt(s, 0, 1, 2), "foodcourt");
    EXPECT_EQ(idAt(s, 0, 4, 4), "empty");
    EXPECT_EQ(idAt(s, 1, 0, 3), "empty") << "rim";
    EXPECT_EQ(idAt(s, 1, 1, 1), "blocked") << "stairs carry nothing";
    EXPECT_EQ(idAt(s, 1, 3, 3), "blocked");

    EXPECT_FLOAT_EQ(s->tenants, 2.0f);
    EXPECT_FLOAT_EQ(s->morale, 52.0f);
    EXPECT_FLOAT_EQ(s->food, 14.0f);
    EXPECT_FLOAT_EQ(s->money, 106.0f);
    EXPECT_FLOAT_EQ(s->moraleGen, 2.0f) << "-0.5 a tenant, +3 the food court";
    EXPECT_FLOAT_EQ(s->foodGen, 2.0f) << "-1 a tenant, +4 the supplies";
    EXPECT_FLOAT_EQ(s->moneyGen, 4.0f) << "+1 a tenant, +2 the food court";
    EXPECT_FLOAT_EQ(s->weight, 5.5f);
    EXPECT_FLOAT_EQ(s->capacity, 4.0f);
    EXPECT_EQ(imageOf(s->moneyArrow), "arrow-up");

    EXPECT_FALSE(s->tickTimeout->active);
    EXPECT_FALSE(s->buildCursor->visible);
    EXPECT_EQ(imageOf(s->tutorial), "tutorial-1");
    for (const char* page : {"tutorial-2", "tutorial-3"}) {
        click(windowWidth * 0.5, windowHeight * 0.5);
        EXPECT_EQ(imageOf(s->tutorial), page);
        EXPECT_FALSE(s->tickTimeout->active);
    }
    click(windowWidth * 0.5, windowHeight * 0.5);
    EXPECT_FALSE(s->tutorial->visible);
    EXPECT_TRUE(s->tickTimeout->active);
    EXPECT_TRUE(s->buildCursor->visible);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(warnings().empty());
}

// Every id the game looks up is in the shipped files, and the shipped game
// starts without a single fallback.
TEST_F(TowerGameTest, ShippedFilesHoldEveryIdTheGameLooksUpAndLoadWithoutFallback) {
    start("");
    std::vector<std::string> textures = {"uiPanel",    "btn-normal", "btn-over",   "btn-down",   "arrow-up",
                                         "arrow-down", "transparent", "tutorial-1", "tutorial-2", "tutorial-3",
                                         "tutorial-4", "gameOver-1", "gameOver-2", "foundation", "boat",
                                         "wallExterior", "wallInterior", "empty"};
    for (const char* type : {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"}) {
        textures.push_back(std::string("btn-") + type);
        ASSERT_NE(MY_ResourceManager::getBuilding(type), nullptr) << type;
    }
    ASSERT_NE(MY_ResourceManager::getBuilding("blocked"), nullptr);
    const std::map<std::string, std::vector<std::string>> ids = {
        {"texture", textures},
        {"mesh", {"water", "foundation", "boat", "cube", "wall"}},
        {"audio", {"bgm", "btn", "turn", "floor", "build", "build2", "plus", "flood", "negative"}},
        {"font", {"FONT"}},
    };
    for (const auto& type : ids) {
        for (const std::string& id : type.second) {
            EXPECT_EQ(MY_ResourceManager::scenario->assets[type.first].count(id), 1u) << type.first << " " << id;
        }
    }
    for (const auto& entry : MY_ResourceManager::buildings->assets["building"]) {
        EXPECT_FALSE(static_cast<AssetBuilding*>(entry.second)->meshes.empty()) << entry.first;
    }
    finishTutorial();
    playTurn();
    EXPECT_EQ(scene()->trips, 1);
    EXPECT_TRUE(warnings().empty()) << (warnings().empty() ? "" : warnings().front());
    EXPECT_TRUE(errors().empty()) << (errors().empty() ? "" : errors().front());
}

// The music starts silent and rises 0.005 a step to full gain, whatever the
// master gain; then it stays.
TEST_F(TowerGameTest, MusicFadesInOverTheFirstStepsAndThenStays) {
    start();
    OpenAL_Sound* bgm = MY_ResourceManager::scenario->getAudio("bgm")->sound;
    EXPECT_FLOAT_EQ(bgm->gain, 0.0f);
    step();
    EXPECT_NEAR(bgm->gain, 0.005f, 1e-6f);
    steps(99);
    EXPECT_NEAR(bgm->gain, 0.5f, 1e-4f);
    steps(150);
    const float full = bgm->gain;
    EXPECT_GE(full, 1.0f);
    EXPECT_LT(full, 1.005f);
    steps(10);
    EXPECT_EQ(bgm->gain, full);
}

namespace {

struct PlacementCase {
    const char* building;
    int x;
    int z;
    bool placed;
    // Where an accepted building's wrapper stands and how far it is turned about y.
    glm::vec3 at;
    float degrees;
};

float turnAboutY(const glm::quat& q) {
    float degrees = glm::degrees(2.0f * std::atan2(q.y, q.w));
    return degrees < -0.5f ? degrees + 360.0f : degrees;
}

} // namespace

// Clicks on cells of the viewed floor, each against the tower of the
// scripted start: ordinary buildings need an empty core cell, aerial ones an
// empty rim cell off the corners (turned to face out), the empty kind clears
// anything but blocked cells, and no cell takes the kind it holds.
TEST_F(TowerGameTest, ClicksPlaceOrRefuseBuildingsByTheRules) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->money = 1000.0f;
    const std::vector<PlacementCase> cases = {
        {"support", 3, 3, true, {0, 0, 0}, 0},
        {"support", 0, 3, false, {}, 0},
        {"room", 2, 2, false, {}, 0},
        {"support", 2, 2, false, {}, 0},
        {"balloon", 0, 0, false, {}, 0},
        {"balloon", 3, 3, false, {}, 0},
        {"balloon", 0, 3, true, {-3, 0, 0}, 0},
        {"balloon", 5, 3, true, {3, 0, 1}, 180},
        {"balloon", 3, 0, true, {1, 0, -3}, 270},
        {"balloon", 3, 5, true, {0, 0, 3}, 90},
        {"balloon", 3, 5, false, {}, 0},
        {"empty", 2, 2, true, {-1, 0, -1}, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(std::string(c.building) + " at " + std::to_string(c.x) + ", " + std::to_string(c.z));
        s->selectBuilding(c.building);
        const std::string before = idAt(s, 0, c.x, c.z);
        const float money = s->money;
        const float cost = MY_ResourceManager::getBuilding(c.building)->cost;
        const glm::vec3 at = cellOnScreen(c.x, c.z);
        click(at.x, at.y);
        if (c.placed) {
            EXPECT_EQ(idAt(s, 0, c.x, c.z), c.building);
            EXPECT_FLOAT_EQ(s->money, money - cost);
            Transform* wrapper = s->floors[0]->cells[c.x][c.z]->building->firstParent();
            EXPECT_NEAR(glm::distance(wrapper->translationVector, c.at), 0.0f, 1e-5f);
            EXPECT_NEAR(turnAboutY(wrapper->orientation), c.degrees, 0.01f);
            EXPECT_NE(messages().empty() ? L"" : messages().front(), L"You can't place that building here.");
        } else {
            EXPECT_EQ(idAt(s, 0, c.x, c.z), before);
            EXPECT_FLOAT_EQ(s->money, money);
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().front(), L"You can't place that building here.");
        }
        s->showMessage(L"-");
    }
    // Demolishing the room took its capacity and gave nothing back.
    EXPECT_FLOAT_EQ(s->capacity, 0.0f);

    // A click on the panel strip never places, even over a free cell's line of sight.
    const std::size_t lines = messages().size();
    click(200.0, 300.0);
    EXPECT_EQ(messages().size(), lines);
}

// Too little money refuses with its message and changes nothing; exactly
// enough places and leaves nothing.
TEST_F(TowerGameTest, ABuildingCostingMoreThanTheMoneyIsRefusedAndExactMoneyIsEnough) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->selectBuilding("room");
    s->money = 24.0f;
    const float weight = s->weight;
    glm::vec3 at = cellOnScreen(4, 4);
    click(at.x, at.y);
    EXPECT_EQ(idAt(s, 0, 4, 4), "empty");
    EXPECT_FLOAT_EQ(s->money, 24.0f);
    EXPECT_FLOAT_EQ(s->weight, weight);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), L"You can't afford this building.");

    s->money = 25.0f;
    click(at.x, at.y);
    EXPECT_EQ(idAt(s, 0, 4, 4), "room");
    EXPECT_FLOAT_EQ(s->money, 0.0f);
    EXPECT_FLOAT_EQ(s->weight, weight + 1.0f);
}

// Stairs on the top floor add a floor whose rim and cells over supports are
// free and the rest blocked; stairs lower down add none; a support turns the
// blocked cell above it free. The keys move the view up and down, no further.
TEST_F(TowerGameTest, StairsOnTheTopFloorAddAFloorAndSupportsFreeTheCellAbove) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->placeBuilding("support", glm::ivec3(3, 0, 3), false);
    EXPECT_EQ(idAt(s, 1, 3, 3), "empty");
    s->placeBuilding("stairs", glm::ivec3(4, 0, 4), false);
    EXPECT_EQ(s->floors.size(), 2u);

    Keyboard& keys = Keyboard::getInstance();
    keys.keyDownListener(GLFW_KEY_W);
    step();
    keys.keyUpListener(GLFW_KEY_W);
    step();
    EXPECT_EQ(s->viewedFloor, 1u);
    Mouse::getInstance().scrollDelta = 1.0;
    step();
    EXPECT_EQ(s->viewedFloor, 1u) << "no floor above the top";

    s->selectBuilding("support");
    s->placeBuilding("support", glm::ivec3(1, 1, 4), false);
    s->selectBuilding("stairs");
    glm::vec3 at = cellOnScreen(3, 3);
    click(at.x, at.y);
    ASSERT_EQ(s->floors.size(), 3u);
    EXPECT_EQ(s->floors[2]->index, 2);
    for (int x = 0; x < 6; ++x) {
        for (int z = 0; z < 6; ++z) {
            const bool free = x == 0 || x == 5 || z == 0 || z == 5 || (x == 1 && z == 4);
            EXPECT_EQ(idAt(s, 2, x, z), free ? "empty" : "blocked") << x << ", " << z;
        }
    }
    keys.keyDownListener(GLFW_KEY_S);
    step();
    keys.keyUpListener(GLFW_KEY_S);
    steps(2);
    keys.keyDownListener(GLFW_KEY_DOWN);
    step();
    keys.keyUpListener(GLFW_KEY_DOWN);
    steps(2);
    EXPECT_EQ(s->viewedFloor, 0u);
    Mouse::getInstance().scrollDelta = -1.0;
    step();
    EXPECT_EQ(s->viewedFloor, 0u);
}

// One left turn from the start goes to step 3 and the short way round.
TEST_F(TowerGameTest, TurningLeftFromTheStartEasesTheShortWayRound) {
    start();
    MY_Scene_Main* s = scene();
    Keyboard::getInstance().keyDownListener(GLFW_KEY_A);
    step();
    EXPECT_EQ(s->cameraStep, 3);
    EXPECT_GT(s->cameraYaw, 360.0f);
    Keyboard::getInstance().keyUpListener(GLFW_KEY_A);
    steps(120);
    EXPECT_NEAR(s->cameraYaw, 315.0f, 0.01f);
}

// A turn of the scripted start: the clock completes, the money, morale and
// food steps run a quarter second apart in that order, and a caravan comes
// every second turn and says how large it was.
TEST_F(TowerGameTest, ATurnAddsTheGeneratedStatsAndEverySecondTurnBringsACaravan) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    playTurn();
    EXPECT_EQ(s->trips, 1);
    EXPECT_FLOAT_EQ(s->money, 110.0f);
    EXPECT_FLOAT_EQ(s->morale, 54.0f);
    EXPECT_FLOAT_EQ(s->food, 16.0f);
    EXPECT_NEAR(s->waterLevel, 0.275f, 1e-6f);
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"+2 food", L"+2 morale", L"+4 money"}));

    playTurn();
    EXPECT_EQ(s->trips, 2);
    ASSERT_GE(messages().size(), 4u);
    const std::wstring caravan = messages()[3];
    const int arrived = caravan == L"1 tenant arrived" ? 1 : caravan == L"2 tenants arrived" ? 2 : 0;
    ASSERT_NE(arrived, 0) << "caravan of 1 or 2 (the delay)";
    EXPECT_FLOAT_EQ(s->tenants, 2.0f + arrived);
    EXPECT_FLOAT_EQ(s->moneyGen, 4.0f + arrived);
    EXPECT_EQ(messages()[2], L"+" + std::to_wstring(4 + arrived) + L" money");
    EXPECT_EQ(s->caravanCountdown, 2);
}

// Truncated amounts: a fraction never shows, a loss shows its sign; the
// steps queue only for generators that are not zero.
TEST_F(TowerGameTest, TurnMessagesShowWholeAmountsAndOnlyForGeneratorsThatAreNotZero) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->moneyGen = -2.5f;
    s->moraleGen = 0.5f;
    s->foodGen = 0.0f;
    s->caravanCountdown = 5;
    s->tick(nullptr);
    EXPECT_EQ(s->turnSteps.size(), 4u) << "money, morale, flood, arrows";
    runQueuedSteps();
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"+0 morale", L"-2 money"}));
    s->moneyGen = 3.7f;
    s->moneyStep();
    EXPECT_EQ(messages().front(), L"+3 money");
    EXPECT_EQ(imageOf(s->moraleArrow), "transparent");
    EXPECT_EQ(imageOf(s->moneyArrow), "arrow-down");
}

// Food running out takes the shortfall off morale, and with morale below
// zero every tenant drawn leaves; with none left the game is over.
TEST_F(TowerGameTest, RunningOutOfFoodDrivesTenantsAwayAndTheLastOneEndsTheGame) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->food = 1.0f;
    s->foodGen = -4.0f;
    s->moneyGen = 0.0f;
    s->moraleGen = 0.0f;
    s->morale = 1.0f;
    s->caravanCountdown = 5;
    playTurn();
    // Each leaver takes away the morale and food their arrival brought.
    EXPECT_FLOAT_EQ(s->food, -4.0f);
    EXPECT_FLOAT_EQ(s->morale, -4.0f) << "1, less 3 short, less 1 for each of the two who left";
    EXPECT_FLOAT_EQ(s->tenants, 0.0f);
    ASSERT_GE(messages().size(), 2u);
    EXPECT_EQ(messages()[0], L"2 tenants departed");
    EXPECT_EQ(messages()[1], L"ran out of food!");

    EXPECT_FALSE(s->tickTimeout->active);
    EXPECT_FALSE(s->buildCursor->visible);
    ASSERT_NE(s->gameOverImage, nullptr);
    EXPECT_EQ(imageOf(s->gameOverImage), "gameOver-2");
    EXPECT_EQ(s->summary->getText(), L"Floors built: 2\nFloors flooded: 0\nTrips survived: 1\n");
}

// The water rises by the weight; each threshold n + 0.99 it passes floods the
// lowest floor, whose buildings' effects go (its weight only in part) and
// whose tenants may drown: with morale below zero 4 of 8. A level resting
// just under the next whole number floods nothing more.
TEST_F(TowerGameTest, TheRisingWaterFloodsAFloorAtEachThresholdAndTenantsDrown) {
    start();
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->tenants = 8.0f;
    s->morale = -1000.0f;
    s->waterLevel = 0.5f;
    s->weight = 9.9f;
    const float capacity = s->capacity;
    const float foodGen = s->foodGen;
    s->floodStep();
    EXPECT_NEAR(s->waterLevel, 0.995f, 1e-6f);
    EXPECT_EQ(s->floorsFlooded, 1);
    ASSERT_EQ(s->floors.size(), 1u);
    EXPECT_EQ(s->floors[0]->index, 1);
    EXPECT_EQ(s->viewedFloor, 0u);
    EXPECT_FLOAT_EQ(s->tenants, 4.0f);
    EXPECT_FLOAT_EQ(s->capacity, capacity - 4.0f);
    EXPECT_FLOAT_EQ(s->foodGen, foodGen - 4.0f + 4.0f) << "the supplies went, and four tenants' appetite";
    // Floor 0's stairs, room, supplies and food court weigh 5, taken off by half;
    // the drowned took 0.25 each.
    EXPECT_NEAR(s->weight, 9.9f - 2.5f - 1.0f, 1e-5f);
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"4 tenants drowned", L"1 floor flooded!"}));

    s->weight = 0.0f;
    s->floodStep();
    EXPECT_EQ(s->floorsFlooded, 1) << "0.995 is past 0.99 already";
    EXPECT_EQ(s->floors.size(), 1u);

    s->weight = -5.0f;
    s->floodStep();
    EXPECT_NEAR(s->waterLevel, 0.995f, 1e-6f);

    // The last floor goes: the game ends on the next update with the first image.
    s->weight = 30.0f;
    s->floodStep();
    EXPECT_TRUE(s->floors.empty());
    EXPECT_EQ(s->floorsFlooded, 2);
    step();
    EXPECT_FALSE(s->tickTimeout->active);
    ASSERT_NE(s->gameOverImage, nullptr);
    EXPECT_EQ(imageOf(s->gameOverImage), "gameOver-1");
    EXPECT_EQ(s->summary->getText(), L"Floors built: 2\nFloors flooded: 2\nTrips survived: 0\n");
}

// A rise over two thresholds floods two floors in one step and says so once.
TEST_F(TowerGameTest, ARiseOverTwoThresholdsFloodsTwoFloors) {
    start();
    MY_Scene_Main* s = scene();
    s->placeBuilding("stairs", glm::ivec3(0, 1, 0), true);
    ASSERT_EQ(s->floors.size(), 3u);
    s->setViewedFloor(2);
    s->morale = 1000.0f;
    s->waterLevel = 0.2f;
    s->weight = 40.0f;
    s->floodStep();
    EXPECT_NEAR(s->waterLevel, 2.2f, 1e-5f);
    EXPECT_EQ(s->floorsFlooded, 2);
    ASSERT_EQ(s->floors.size(), 1u);
    EXPECT_EQ(s->viewedFloor, 0u) << "the same storey stays in view";
    EXPECT_FLOAT_EQ(s->tenants, 2.0f) << "nobody drowns at full morale";
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"2 floors flooded!"}));
}

// The log keeps eleven lines, newest first: the oldest falls off.
TEST_F(TowerGameTest, TheMessageLogKeepsTheNewestElevenLines) {
    start();
    MY_Scene_Main* s = scene();
    for (int i = 1; i <= 12; ++i) {
        s->showMessage(L"line " + std::to_wstring(i));
    }
    const std::vector<std::wstring> lines = messages();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), L"line 12");
    EXPECT_EQ(lines.back(), L"line 2");
    EXPECT_EQ(s->messageLog->usedLines.size(), 11u);

    // A long oldest line shrinks instead of going at once.
    s->showMessage(std::wstring(300, L'x'));
    EXPECT_LE(s->messageLog->usedLines.size(), 11u);
    EXPECT_EQ(messages().front(), std::wstring(300, L'x').substr(0, messages().front().size()));
}
