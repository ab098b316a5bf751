#include "TowerGameFixture.h"

#include "MY_Scene_Main.h"

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"

#include <GLFW/glfw3.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A caravan of a known size against the room the tower has: tenants move in
// only while a whole place is free (more than 0.99), and the log gives the
// caravan's size however many stayed.
TEST_F(TowerGameTest, ACaravanOnlyStaysWhereThereIsRoomAndSaysHowLargeItWas) {
    start();
    MY_Scene_Main* s = scene();
    const int delay = static_cast<int>(s->getStat("caravans.delay"));
    ASSERT_EQ(delay, 2);
    // A seed whose first draw makes a caravan of two.
    int seed = 1;
    for (;; ++seed) {
        orva::seedRandom(seed);
        if (orva::ranArrCycle() % delay + 1 == 2) {
            break;
        }
    }
    struct Case {
        float capacity, tenants;
        int staying;
    };
    for (const Case& c : std::vector<Case>{{4, 4, 0}, {5, 4.5f, 0}, {5, 4, 1}, {5.5f, 4, 1}, {10, 4, 2}}) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", tenants " << c.tenants);
        s->capacity = c.capacity;
        s->tenants = c.tenants;
        const float moneyGen = s->moneyGen;
        orva::seedRandom(seed);
        s->caravanStep();
        EXPECT_FLOAT_EQ(s->tenants, c.tenants + static_cast<float>(c.staying));
        EXPECT_FLOAT_EQ(s->moneyGen, moneyGen + static_cast<float>(c.staying)) << "each one who stays pays";
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().front(), L"2 tenants arrived");
    }
}

// While the turn clock runs, every update moves the water towards its level
// (the level plus the foundation, less 0.4, never below 0): up by at most 0.005,
// down to a lower level at once. Before the clock starts it stands still.
TEST_F(TowerGameTest, TheWaterRisesAtMostAStepAtATimeAndDropsToALowerLevelAtOnce) {
    start();
    MY_Scene_Main* s = scene();
    Transform* wrapper = s->water->firstParent();
    const auto y = [wrapper] { return wrapper->translationVector.y; };
    const float base = s->foundationHeight - 0.4f;
    ASSERT_GT(base, 0.0f);

    s->waterLevel = 3.0f;
    const float still = y();
    steps(3);
    EXPECT_EQ(y(), still) << "the clock has not started";

    finishTutorial();
    struct Case {
        const char* what;
        float from, level, after;
    };
    const std::vector<Case> cases = {
        {"far below: one step up", 0.0f, 3.0f, 0.005f},
        {"just below: up to the level", base + 0.5f - 0.002f, 0.5f, base + 0.5f},
        {"at the level: stays", base + 0.5f, 0.5f, base + 0.5f},
        {"above: down at once", base + 2.0f, 0.5f, base + 0.5f},
        {"above a level under the surface: down to 0", 1.0f, -base - 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wrapper->translate(0.0f, c.from, 0.0f, false);
        s->waterLevel = c.level;
        step();
        EXPECT_NEAR(y(), c.after, 1e-5f);
    }
    // A rise takes as many updates as it is long in steps of 0.005.
    wrapper->translate(0.0f, base, 0.0f, false);
    s->waterLevel = 0.1f;
    steps(19);
    EXPECT_NEAR(y(), base + 0.095f, 1e-4f);
    steps(5);
    EXPECT_NEAR(y(), base + 0.1f, 1e-5f);
}

// Each input turns the view a quarter round; past either end the step wraps
// and the yaw jumps a whole turn with it, so that the view always eases the
// short way (a quarter turn) to its new step.
TEST_F(TowerGameTest, EachTurnInputTurnsAQuarterAndWrapsTheShortWayRound) {
    start();
    MY_Scene_Main* s = scene();
    Keyboard& keys = Keyboard::getInstance();
    Mouse& mouse = Mouse::getInstance();
    const auto key = [&keys](int k) {
        return std::pair<std::function<void()>, std::function<void()>>{[&keys, k] { keys.keyDownListener(k); },
                                                                       [&keys, k] { keys.keyUpListener(k); }};
    };
    const auto rightButton = std::pair<std::function<void()>, std::function<void()>>{
        [&mouse] { mouse.mouseDownListener(GLFW_MOUSE_BUTTON_RIGHT); },
        [&mouse] { mouse.mouseUpListener(GLFW_MOUSE_BUTTON_RIGHT); }};
    struct Case {
        const char* input;
        std::pair<std::function<void()>, std::function<void()>> pressRelease;
        int from, to;
        float yawJump;
    };
    const std::vector<Case> cases = {
        {"Left", key(GLFW_KEY_LEFT), 0, 3, 360.0f},  {"A", key(GLFW_KEY_A), 2, 1, 0.0f},
        {"right button", rightButton, 0, 3, 360.0f}, {"right button", rightButton, 3, 2, 0.0f},
        {"Right", key(GLFW_KEY_RIGHT), 3, 0, -360.0f}, {"D", key(GLFW_KEY_D), 1, 2, 0.0f},
    };
    const auto settled = [](int step) { return (static_cast<float>(step) + 0.5f) * 90.0f; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " from step " + std::to_string(c.from));
        s->cameraStep = c.from;
        s->cameraYaw = settled(c.from);
        c.pressRelease.first();
        step();
        c.pressRelease.second();
        EXPECT_EQ(s->cameraStep, c.to);
        EXPECT_NEAR(s->cameraYaw, settled(c.from) + c.yawJump, 1e-3f);
        EXPECT_NEAR(std::fabs(settled(c.to) - s->cameraYaw), 90.0f, 1e-3f) << "a quarter turn to go";
        steps(60);
        EXPECT_EQ(s->cameraStep, c.to) << "one turn for one press";
        EXPECT_NEAR(s->cameraYaw, settled(c.to), 1e-3f);
    }
}
