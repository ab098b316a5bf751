#include "TowerGameFixture.h"

#include "AssetBuilding.h"
#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "core/Random.h"
#include "core/Timeout.h"

#include <algorithm>
#include <functional>

namespace {

enum class Built { Yes, NoMoney, NoCell };

// Puts the kind of building on the first cell that the rules accept, on the
// floors from `first` to `last` (either way round).
Built build(MY_Scene_Main* s, const std::string& type, int first, int last) {
    if (s->money < MY_ResourceManager::getBuilding(type)->cost) {
        return Built::NoMoney;
    }
    s->selectBuilding(type);
    const unsigned viewed = s->viewedFloor;
    const int direction = first <= last ? 1 : -1;
    for (int floor = first; floor != last + direction; floor += direction) {
        if (floor < 0 || floor >= static_cast<int>(s->floors.size())) {
            continue;
        }
        s->viewedFloor = static_cast<unsigned>(floor);
        for (int x = 0; x < 6; ++x) {
            for (int z = 0; z < 6; ++z) {
                if (s->canPlace(x, z)) {
                    s->placeBuilding(type, glm::ivec3(x, floor, z), false);
                    s->viewedFloor = viewed;
                    return Built::Yes;
                }
            }
        }
    }
    s->viewedFloor = viewed;
    return Built::NoCell;
}

// Highest floor first, where the water reaches last.
Built buildHigh(MY_Scene_Main* s, const std::string& type) {
    return build(s, type, static_cast<int>(s->floors.size()) - 1, 0);
}

// Frees a cell on the top floor: a support under it, or else stairs up to a new floor.
bool makeRoomOnTop(MY_Scene_Main* s) {
    const int top = static_cast<int>(s->floors.size()) - 1;
    return (top >= 1 && build(s, "support", top - 1, top - 1) == Built::Yes) ||
           build(s, "stairs", top, top) == Built::Yes;
}

// Reads the stats before every trip and builds what is short on the top
// floor, where the water reaches last: food when it runs low, buoyancy while the
// tower is heavy, then room and morale; out of cells up there, it frees one. With
// nothing short it keeps three floors above the water.
void sensiblePlayer(MY_Scene_Main* s) {
    for (int action = 0; action < 6 && !s->floors.empty(); ++action) {
        const int top = static_cast<int>(s->floors.size()) - 1;
        std::string need;
        if (s->foodGen < 1.0f && s->food < 15.0f) {
            need = "supplies";
        } else if (s->weight > 2.0f) {
            need = "balloon";
        } else if (s->capacity - s->tenants < 2.0f) {
            need = "room";
        } else if (s->moraleGen < 0.5f || s->morale < 40.0f) {
            need = "foodcourt";
        } else if (s->floors.size() < 3 && s->money >= 60.0f) {
            if (!makeRoomOnTop(s)) {
                return;
            }
            continue;
        } else {
            return;
        }
        Built built = build(s, need, top, top);
        if (built == Built::NoCell && !makeRoomOnTop(s)) {
            built = build(s, need, top - 1, 0);
        }
        if (built == Built::NoMoney) {
            return;
        }
    }
}

// Builds only rooms, whatever runs short.
void roomsOnlyPlayer(MY_Scene_Main* s) {
    buildHigh(s, "room");
}

} // namespace

class TuningTest : public TowerGameTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // Trips survived by a player acting before every trip, with the shipped
    // tuning. The engine starts once: each later game is the game's own
    // restart, from the generator seeded afresh, as a new start would be.
    int survive(const std::function<void(MY_Scene_Main*)>& player) {
        if (game == nullptr) {
            start("", GetParam());
        } else {
            orva::seedRandom(static_cast<int>(GetParam()));
            scene()->restart();
            step();
        }
        finishTutorial();
        MY_Scene_Main* s = scene();
        while (s->tickTimeout->active && s->trips < 100) {
            player(s);
            playTrip(s);
        }
        return s->trips;
    }

    // As playTurn, but what is left of the trip's clock runs out in one
    // update: nothing of the rules happens in between, and a hundred trips of
    // forty updates each were the bulk of this test's time. The clock's
    // completion, the trip and its steps then come at the game's own pace.
    void playTrip(MY_Scene_Main* s) {
        const int trips = s->trips;
        Timeout* clock = s->tickTimeout;
        step(std::max(clock->targetSeconds - clock->elapsedSeconds, 0.0));
        for (int i = 0; i < 100 && s->trips == trips && clock->active; ++i) {
            step(MY_Scene_Main::stepSeconds);
        }
        runQueuedSteps();
    }
};

// A player who builds for what is short lasts 10 to 30 trips; one who builds
// nothing, or only rooms, sinks or starves sooner.
TEST_P(TuningTest, ASensiblePlayerSurvivesTenToThirtyTripsAndCarelessOnesFewer) {
    const int sensible = survive(sensiblePlayer);
    const int idle = survive([](MY_Scene_Main*) {});
    const int roomsOnly = survive(roomsOnlyPlayer);
    std::printf("sensible %d, idle %d, rooms only %d trips\n", sensible, idle, roomsOnly);
    EXPECT_GE(sensible, 10);
    EXPECT_LE(sensible, 30);
    EXPECT_LT(idle, sensible);
    EXPECT_LT(roomsOnly, sensible);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TuningTest, ::testing::Values(1u, 2u, 3u));
