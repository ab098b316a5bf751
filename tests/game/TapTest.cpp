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
#include "ui/UILayer.h"

#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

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

    // The middle of the build button of a type, in window pixels.
    glm::vec2 buttonOf(const std::string& type) {
        NodeUI* found = nullptr;
        scene()->uiLayer->forEachChildNodeUI(
            [&](NodeUI* element) {
                if (element->name == type && element->mouseEnabled) {
                    found = element;
                }
            },
            false);
        EXPECT_NE(found, nullptr) << "no button " << type;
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
