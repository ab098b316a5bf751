#include "TowerGameFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_Game.h"
#include "MY_Scene_Main.h"

#include "app/Callbacks.h"
#include "app/Engine.h"
#include "core/Mouse.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/Plane.h"
#include "rendering/Sprite.h"
#include "ui/UILayer.h"

#include "PrivateXServer.h"
#include "X11Window.h"

#include <GLFW/glfw3.h>
#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

// The game played with taps only: every click a press and its release within
// one poll, as touchpads and quick clicks at a low frame rate send them.
class TapTest : public TowerGameTest {
protected:
    // Points at (x, y) (window pixels, y from the bottom) for a few steps, then
    // taps there through the window's button callback, then lets the tap's
    // effects show.
    void tap(double x, double y) {
        Mouse& mouse = Mouse::getInstance();
        mouse.mouseX = x;
        mouse.mouseY = y;
        steps(2);
        orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        steps(3);
    }

    // The build button of a type.
    NodeUI* button(const std::string& type) {
        NodeUI* found = nullptr;
        scene()->uiLayer->forEachChildNodeUI(
            [&](NodeUI* element) {
                if (element->name == type && element->mouseEnabled) {
                    found = element;
                }
            },
            false);
        EXPECT_NE(found, nullptr) << "no button " << type;
        return found;
    }

    // The middle of the build button of a type, in window pixels.
    glm::vec2 buttonOf(const std::string& type) {
        NodeUI* found = button(type);
        if (found == nullptr) {
            return glm::vec2(0.0f);
        }
        const glm::vec4 middle = found->background->childTransform->getWorldMatrix() * glm::vec4(0.5f, 0.5f, 0.0f, 1.0f);
        return glm::vec2(middle.x, middle.y);
    }
};

TEST_F(TapTest, TapsTurnTheTutorialChooseABuildingPlaceItAndRestartAfterGameOver) {
    start();
    MY_Scene_Main* s = scene();
    for (const char* page : {"tutorial-2", "tutorial-3"}) {
        tap(windowWidth * 0.5, windowHeight * 0.5);
        EXPECT_EQ(imageOf(s->tutorial), page);
    }
    tap(windowWidth * 0.5, windowHeight * 0.5);
    EXPECT_FALSE(s->tutorial->visible);
    ASSERT_TRUE(s->tickTimeout->active) << "the third tap starts the game";

    s->money = 1000.0f;
    const glm::vec2 button = buttonOf("support");
    tap(button.x, button.y);
    EXPECT_EQ(s->selectedBuilding, "support");

    const glm::vec3 cell = cellOnScreen(3, 3);
    tap(cell.x, cell.y);
    const Building* placed = s->floors[0]->cells[3][3]->building;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->definition->id, "support");
    EXPECT_FLOAT_EQ(s->money, 990.0f);

    s->tenants = 0.0f;
    steps(2);
    ASSERT_NE(s->gameOverImage, nullptr);
    steps(61);
    tap(windowWidth * 0.5, windowHeight * 0.5);
    EXPECT_NE(scene(), s) << "a tap on the game-over picture restarts";
    EXPECT_TRUE(scene()->tutorial->visible);
    EXPECT_TRUE(errors().empty());
}

// A pause as a player makes one: the focus taken away and given back through
// the gate's own callbacks, and the pointer moved meanwhile on an X server of
// the test's own (the shared one's pointer belongs to other tests).
class PauseTest : public TapTest {
protected:
    PrivateXServer xServer;

    // The id of what stands in a cell of floor 0.
    std::string standing(glm::ivec2 cell) {
        const Building* building = scene()->floors.at(0)->cells[cell.x][cell.y]->building;
        return building == nullptr ? "(none)" : building->definition->id;
    }
};

// "balloon" chosen and an edge cell hovered; the focus goes, the pointer moves
// and the focus comes back. The click that resumes the game does nothing else;
// the preview, the game's cursor and the highlight then follow the pointer,
// and the next click acts where the pointer is.
TEST_F(PauseTest, TheClickAfterAPauseActsWhereThePointerIs) {
    ASSERT_TRUE(xServer.started());
    // A long turn: no turn's money comes between the clicks.
    std::string stats = scriptedStats;
    stats.replace(stats.find("\"tickDuration\": 2"), 17, "\"tickDuration\": 100");
    start(stats);
    finishTutorial();
    MY_Scene_Main* s = scene();
    s->money = 1000.0f;

    struct Case {
        const char* name;
        glm::ivec2 hovered;
        // Where the pointer goes during the pause: onto the "room" button, or a cell.
        bool toRoomButton;
        glm::ivec2 pointerCell;
        const char* selectedAfter;
        float cost;
    };
    const std::vector<Case> cases = {
        {"into the panel, onto the room button", {0, 2}, true, {0, 0}, "room", 0.0f},
        {"onto another edge cell", {0, 3}, false, {5, 2}, "balloon", 40.0f},
        {"back onto the hovered cell", {3, 0}, false, {3, 0}, "balloon", 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->selectBuilding("balloon");
        const glm::vec3 hover = cellOnScreen(c.hovered.x, c.hovered.y);
        orva::cursorPositionCallback(orva::window, hover.x, windowHeight - hover.y);
        steps(2);
        ASSERT_EQ(s->pickCell() + glm::ivec3(1, 0, 1), glm::ivec3(c.hovered.x, 0, c.hovered.y));

        orva::focusCallback(orva::window, GLFW_FALSE);
        ASSERT_FALSE(orva::hasFocus);
        const glm::vec2 target =
            c.toRoomButton ? buttonOf("room") : glm::vec2(cellOnScreen(c.pointerCell.x, c.pointerCell.y));
        // Whole pixels, as the X server keeps the pointer.
        const int pointerX = static_cast<int>(std::lround(target.x));
        const int pointerY = static_cast<int>(std::lround(target.y));
        movePointerTo(orva::window, pointerX, windowHeight - pointerY);
        steps(2);
        orva::focusCallback(orva::window, GLFW_TRUE);

        const float money = s->money;
        const std::string hoveredBefore = standing(c.hovered);
        const std::string pointedBefore = standing(c.pointerCell);
        // The resuming click, both halves through what is installed, as GLFW calls them.
        GLFWmousebuttonfun installed = glfwSetMouseButtonCallback(orva::window, nullptr);
        glfwSetMouseButtonCallback(orva::window, installed);
        ASSERT_EQ(installed, orva::refocusClickCallback);
        installed(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        ASSERT_TRUE(orva::hasFocus);
        installed = glfwSetMouseButtonCallback(orva::window, nullptr);
        glfwSetMouseButtonCallback(orva::window, installed);
        installed(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        steps(3);
        EXPECT_EQ(s->money, money) << "the resuming click places nothing";
        EXPECT_EQ(s->selectedBuilding, "balloon") << "nor presses a button";
        EXPECT_EQ(standing(c.hovered), hoveredBefore);
        EXPECT_EQ(standing(c.pointerCell), pointedBefore);

        // Everything that follows the pointer is where it is.
        const glm::vec3 cursorAt = s->uiLayer->cursor->parents.front()->translationVector;
        EXPECT_EQ(cursorAt.x, 2.0f * std::floor(pointerX / 2.0f)) << "the game's cursor";
        EXPECT_EQ(cursorAt.y, static_cast<float>(pointerY));
        EXPECT_EQ(button("room")->isHovered, c.toRoomButton) << "the highlight";
        if (!c.toRoomButton) {
            EXPECT_EQ(s->buildCursor->parents.front()->translationVector,
                      glm::vec3(c.pointerCell.x - 3, 0.0f, c.pointerCell.y - 3)) << "the preview";
        }

        // The next click, without a move.
        orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        steps(3);
        EXPECT_EQ(s->selectedBuilding, c.selectedAfter);
        EXPECT_FLOAT_EQ(s->money, money - c.cost);
        if (c.toRoomButton) {
            EXPECT_EQ(standing(c.hovered), hoveredBefore) << "nothing placed where the pointer was";
        } else {
            EXPECT_EQ(standing(c.pointerCell), "balloon");
            if (c.pointerCell != c.hovered) {
                EXPECT_EQ(standing(c.hovered), hoveredBefore) << "nothing placed where the pointer was";
            }
        }
    }
    EXPECT_TRUE(errors().empty());
}
