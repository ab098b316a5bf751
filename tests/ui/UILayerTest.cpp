#include "AssetFolders.h"
#include "UITest.h"

#include "core/Event.h"
#include "core/EventManager.h"
#include "core/Mouse.h"
#include "core/Transform.h"
#include "physics/BulletDebugDrawer.h"
#include "physics/BulletWorld.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Sprite.h"
#include "rendering/Texture.h"
#include "ui/UILayer.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Mouse events through a real layer and Bullet ray tests, with the mouse's
// per-step state set as the window callbacks would set it.

class UILayerTest : public UITest {
protected:
    std::unique_ptr<UILayer> layer;
    // A 100 x 100 panel at (20, 20) and a 30 x 30 button at (10, 10) inside it:
    // the button spans (30, 30) to (60, 60) on the layer.
    NodeUI* panel = nullptr;
    NodeUI* button = nullptr;
    std::vector<std::string> journal;
    int stepNumber = 0;

    void SetUp() override {
        UITest::SetUp();
        layer = std::make_unique<UILayer>(0.0f, 0.0f, 0.0f, 0.0f);
        layer->resize(0.0f, 200.0f, 0.0f, 200.0f);
    }

    void TearDown() override {
        layer.reset();
        UITest::TearDown();
    }

    void buildPanel(bool panelPicks) {
        panel = box(layer.get(), panelPicks, 20.0f, 100.0f);
        button = box(panel, true, 10.0f, 30.0f);
        listen(layer.get(), "layer");
        listen(panel, "panel");
        listen(button, "button");
    }

    NodeUI* box(NodeUI* parent, bool picks, float at, float size) {
        auto* element = new NodeUI(layer->world, picks);
        parent->addChild(element);
        element->moveBody(at, at, 0.0f, false);
        element->boxSizing = 0;
        element->setPixelWidth(size);
        element->setPixelHeight(size);
        return element;
    }

    // Every event as "name type @step", the wheel with its delta; the target
    // must lead back to the element that raised it.
    void listen(NodeUI* element, const std::string& name) {
        for (const char* type : {"mousein", "mouseout", "mousedown", "mouseup", "click", "mousewheel"}) {
            element->eventManager->addEventListener(type, [this, element, name](orva::Event* e) {
                std::ostringstream entry;
                entry << name << " " << e->type;
                if (e->type == "mousewheel") {
                    entry << " " << e->floatData.at("delta");
                }
                entry << " @" << stepNumber;
                journal.push_back(entry.str());
                EXPECT_EQ(e->getNodeData("target"), static_cast<Node*>(element));
                EXPECT_EQ(e->getNodeData("target")->asNodeUI, element);
            });
        }
    }

    // One pass of the game loop: input, the layer's update, then the mouse's
    // per-step state cleared.
    void pass(double x, double y, bool press = false, bool release = false, double scroll = 0.0) {
        Mouse& mouse = Mouse::getInstance();
        mouse.mouseX = x;
        mouse.mouseY = y;
        if (press) {
            mouse.mouseDownListener(0);
        }
        if (release) {
            mouse.mouseUpListener(0);
        }
        mouse.scrollDelta = scroll;
        ++stepNumber;
        layer->update(&step);
        mouse.update(&step);
    }

    std::vector<std::string> entriesOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& entry : journal) {
            if (entry.rfind(name + " ", 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

TEST_F(UILayerTest, NestedElementsRaiseTheirEventsInOrderOneUpdateAfterTheirStep) {
    buildPanel(true);
    pass(45, 45);                       // 1: the colliders are built
    pass(45, 45);                       // 2: the hit test finds all three; "mousein" queued
    pass(45, 45, true);                 // 3: delivered; press queues "mousedown"
    pass(45, 45, false, true);          // 4: release queues "click", then "mouseup"
    pass(150, 150);                     // 5: off the panel: "mouseout" queued at once
    pass(150, 150);                     // 6
    pass(150, 150, false, false, 2.5);  // 7: the layer, still hovered, queues "mousewheel"
    pass(150, 150);                     // 8

    const std::vector<std::string> expected = {
        "layer mousein @3",   "panel mousein @3",   "button mousein @3",
        "layer mousedown @4", "panel mousedown @4", "button mousedown @4",
        "layer click @5",     "layer mouseup @5",   "panel click @5",
        "panel mouseup @5",   "button click @5",    "button mouseup @5",
        "panel mouseout @6",  "button mouseout @6", "layer mousewheel 2.5 @8",
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(UILayerTest, APressAndAReleaseOnDifferentElementsMakeNoClick) {
    buildPanel(true);
    // Pressed on the button, released off the panel.
    pass(45, 45);                // 1
    pass(45, 45, true);          // 2: "mousein" and "mousedown" queued together
    pass(150, 150);              // 3: "mouseout" queued
    pass(150, 150, false, true); // 4: the press forgotten
    pass(150, 150);              // 5
    EXPECT_EQ(entriesOf("button"),
              (std::vector<std::string>{"button mousein @3", "button mousedown @3", "button mouseout @4"}));
    EXPECT_FALSE(button->isDown) << "the release off the element ends the press";

    // Pressed off the panel, released on the button.
    journal.clear();
    pass(150, 150, true);      // 6
    pass(45, 45);              // 7: "mousein" queued
    pass(45, 45);              // 8
    pass(45, 45, false, true); // 9
    pass(45, 45);              // 10
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mousein @8", "button mouseup @10"}));
    // The layer saw both: its press and release make a click.
    EXPECT_EQ(entriesOf("layer"),
              (std::vector<std::string>{"layer mousedown @7", "layer click @10", "layer mouseup @10"}));
}

TEST_F(UILayerTest, ElementsWithoutPickingAreNotHitButTheirChildrenAre) {
    buildPanel(false);
    EXPECT_EQ(panel->body, nullptr);
    button->setVisible(false); // visibility plays no part in picking
    pass(45, 45);
    pass(45, 45);
    pass(45, 45, true);
    pass(45, 45);
    EXPECT_TRUE(entriesOf("panel").empty());
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mousein @3", "button mousedown @4"}));

    // Picking asked for at construction, or enabled later, builds the collider at once.
    NodeUI picker(layer->world, true);
    EXPECT_NE(picker.body, nullptr);
    panel->setMouseEnabled(true);
    ASSERT_NE(panel->body, nullptr);
    EXPECT_NE(panel->shape, nullptr);
    panel->setMouseEnabled(false);
    EXPECT_EQ(panel->body, nullptr);
    EXPECT_EQ(panel->shape, nullptr);
}

TEST_F(UILayerTest, CollidersFollowTheLayoutAndStayInTheWorldOnce) {
    buildPanel(true);
    for (int i = 0; i < 5; ++i) {
        pass(45, 45);
    }
    btDiscreteDynamicsWorld* dynamics = layer->world->world;
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 3);
    for (NodeUI* element : {static_cast<NodeUI*>(layer.get()), panel, button}) {
        ASSERT_NE(element->body, nullptr);
        const btBroadphaseProxy* proxy = element->body->getBroadphaseHandle();
        ASSERT_NE(proxy, nullptr) << "the body is in the world";
        EXPECT_EQ(proxy->m_collisionFilterGroup, 1);
        EXPECT_EQ(proxy->m_collisionFilterMask & 0xFFFF, 0xFFFF);
        EXPECT_EQ(element->body->getCollisionShape(), element->shape);
    }
    EXPECT_TRUE(button->isHovered);

    // The button moves to (70, 70) within the panel, (90, 90) on the layer.
    button->moveBody(70.0f, 70.0f, 0.0f, false);
    pass(45, 45);
    pass(45, 45);
    EXPECT_FALSE(button->isHovered);
    pass(100, 100);
    pass(100, 100);
    EXPECT_TRUE(button->isHovered);
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 3);
}

TEST_F(UILayerTest, ResizingMarksTheTreeOnlyWhenTheBoundsChange) {
    buildPanel(true);
    NodeUI* half = new NodeUI(layer->world, false);
    layer->addChild(half);
    half->setWidthRatio(0.5f, layer.get());
    pass(0, 0);
    std::vector<NodeUI*> all;
    layer->forEachChildNodeUI([&all](NodeUI* e) { all.push_back(e); }, true);
    auto dirtyCount = [&all] {
        int n = 0;
        for (NodeUI* e : all) {
            n += e->layoutDirty ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(dirtyCount(), 0);

    layer->resize(0.0f, 200.0f, 0.0f, 200.0f);
    EXPECT_EQ(dirtyCount(), 0);
    layer->resize(0.0f, 300.0f, 0.0f, 250.0f);
    EXPECT_EQ(dirtyCount(), static_cast<int>(all.size()));
    EXPECT_FLOAT_EQ(layer->getWidth(), 300.0f);
    EXPECT_FLOAT_EQ(layer->getHeight(), 250.0f);
    EXPECT_FLOAT_EQ(layer->cam->right, 300.0f);
    pass(0, 0);
    EXPECT_EQ(dirtyCount(), 0);
    EXPECT_FLOAT_EQ(half->getWidth(), 150.0f);

    // A layer made with real bounds is that large from the start.
    UILayer sized(0.0f, 64.0f, 0.0f, 48.0f);
    EXPECT_FLOAT_EQ(sized.getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(sized.getHeight(), 48.0f);
}

TEST_F(UILayerTest, TheCursorSpriteFollowsTheMouseByItsTopLeftCorner) {
    AssetFolders folders;
    Sprite* cursor = layer->addCursorSprite();
    ASSERT_NE(cursor, nullptr);
    try {
        layer->addCursorSprite();
        ADD_FAILURE() << "a second cursor was made";
    } catch (const char* message) {
        EXPECT_STREQ(message, "mouse already exists");
    }
    EXPECT_EQ(layer->cursor, cursor);
    ASSERT_EQ(cursor->mesh->textures.size(), 1u);
    EXPECT_GT(cursor->mesh->textures[0]->width, 0u);

    pass(50, 60);
    Transform* wrapper = cursor->parents.front();
    EXPECT_EQ(wrapper->translationVector, glm::vec3(50.0f, 60.0f, 0.0f));
    // Without a monitor to ask, 96 dots per inch: a quarter inch is 24 pixels.
    EXPECT_EQ(wrapper->scaleVector, glm::vec3(24.0f, 24.0f, 1.0f));
    const orva::Box bounds = cursor->mesh->calcBoundingBox();
    EXPECT_FLOAT_EQ(bounds.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.y + bounds.height, 0.0f) << "the top edge at the position";
    EXPECT_FLOAT_EQ(bounds.width, 1.0f);
    EXPECT_EQ(layer->childTransform->children.back(), static_cast<NodeChild*>(layer->debugDrawer))
        << "the debug drawer is drawn after the cursor";

    struct Case {
        int millimetres, pixels;
        float dpi;
    };
    for (const Case& c : std::vector<Case>{{520, 1920, 1920.0f / (520.0f / 25.4f)}, {0, 1920, 96.0f}, {-3, 800, 96.0f}}) {
        EXPECT_FLOAT_EQ(UILayer::dotsPerInch(c.millimetres, c.pixels), c.dpi) << c.millimetres << " mm";
    }
}

TEST_F(UILayerTest, DeletingTheLayerLeavesNoElementReachingIntoItsWorld) {
    buildPanel(true);
    auto* detached = new NodeUI(layer->world, true);
    panel->addChild(detached);
    pass(45, 45);
    panel->removeChild(detached);
    EXPECT_EQ(detached->world, layer->world);

    layer.reset(); // the world goes with it, then the elements
    EXPECT_EQ(detached->world, nullptr);
    detached->setMouseEnabled(false);
    delete detached;
}

// A tap is a press and its release in one poll, as a touchpad's tap-to-click
// or a quick click at a low frame rate sends them: the press is seen in one
// step and the release in the next, so the element gets its whole click.
TEST_F(UILayerTest, ATapWithinOnePollMakesMousedownClickAndMouseup) {
    buildPanel(true);
    pass(45, 45);             // 1: the colliders are built
    pass(45, 45);             // 2: the hit test finds all three; "mousein" queued
    pass(45, 45, true, true); // 3: the tap's press queues "mousedown"
    pass(45, 45);             // 4: its release queues "click", then "mouseup"
    pass(45, 45);             // 5
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mousein @3", "button mousedown @4",
                                                             "button click @5", "button mouseup @5"}));
    EXPECT_EQ(entriesOf("layer"), (std::vector<std::string>{"layer mousein @3", "layer mousedown @4",
                                                            "layer click @5", "layer mouseup @5"}));
    EXPECT_FALSE(button->isDown);
}

// Taps in consecutive polls are a click each: a step that sees one tap's
// release and the next tap's press ends the first press before starting the
// second. Two taps within one poll are one tap.
TEST_F(UILayerTest, TapsInConsecutivePollsAreAClickEachAndADoubleTapInOnePollIsOne) {
    buildPanel(true);
    pass(45, 45);             // 1
    pass(45, 45);             // 2
    pass(45, 45, true, true); // 3: "mousedown"
    pass(45, 45, true, true); // 4: the first release and the second press
    pass(45, 45);             // 5: the second release
    pass(45, 45);             // 6
    EXPECT_EQ(entriesOf("button"),
              (std::vector<std::string>{"button mousein @3", "button mousedown @4", "button click @5",
                                        "button mouseup @5", "button mousedown @5", "button click @6",
                                        "button mouseup @6"}));

    journal.clear();
    Mouse& mouse = Mouse::getInstance();
    mouse.mouseDownListener(0);
    mouse.mouseUpListener(0);
    mouse.mouseDownListener(0);
    mouse.mouseUpListener(0);
    pass(45, 45); // 7
    pass(45, 45); // 8
    pass(45, 45); // 9
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mousedown @8", "button click @9",
                                                             "button mouseup @9"}));
}

// A quick player (or a slow frame): the cursor arrives on the button and taps
// it within one poll. The hit test of that very step finds the button, so the
// tap is its click, and the panel it came from is left at once.
TEST_F(UILayerTest, AMoveAndATapWithinOnePollClickWhereTheCursorIsNow) {
    buildPanel(true);
    pass(150, 150);             // 1: off the panel; the colliders are built
    pass(150, 150);             // 2
    pass(45, 45, true, true);   // 3: onto the button and pressed there
    pass(45, 45);               // 4: its release
    pass(45, 45);               // 5
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mousein @4", "button mousedown @4",
                                                             "button click @5", "button mouseup @5"}));
    // And straight off it again: the next tap belongs to the layer alone.
    journal.clear();
    pass(150, 150, true, true); // 6
    pass(150, 150);             // 7
    pass(150, 150);             // 8
    EXPECT_EQ(entriesOf("button"), (std::vector<std::string>{"button mouseout @7"}));
    EXPECT_EQ(entriesOf("layer"), (std::vector<std::string>{"layer mousedown @7", "layer click @8",
                                                            "layer mouseup @8"}));
}
