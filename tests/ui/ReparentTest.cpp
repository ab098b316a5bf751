#include "UITest.h"

#include "core/Transform.h"
#include "ui/NodeUI.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class ReparentTest : public UITest {
protected:
    // A detached element of that content size.
    static NodeUI* sized(float width, float height) {
        auto* element = new NodeUI(nullptr, false);
        element->setPixelWidth(width);
        element->setPixelHeight(height);
        return element;
    }
};

// An element added where it already has a place leaves that place first: it
// sits in one wrapper only, and each tree deletes only what it holds, so the
// element is freed once (the sanitizer build checks that part).
TEST_F(ReparentTest, AnElementAddedAgainLeavesItsOldPlaceFirst) {
    enum class From { AnotherElement, TheSameElement, APlainTransform };
    for (const From from : {From::AnotherElement, From::TheSameElement, From::APlainTransform}) {
        SCOPED_TRACE(static_cast<int>(from));
        auto oldParent = std::make_unique<NodeUI>(nullptr, false);
        auto newParent = std::make_unique<NodeUI>(nullptr, false);
        auto holder = std::make_unique<Transform>();
        auto* sibling = new NodeUI(nullptr, false);
        auto* child = new NodeUI(nullptr, false);

        NodeUI* target = from == From::TheSameElement ? oldParent.get() : newParent.get();
        Transform* oldWrapper = nullptr;
        if (from == From::APlainTransform) {
            oldWrapper = holder->addChild(child);
            oldParent->addChild(sibling);
        } else {
            oldParent->addChild(child);
            oldParent->addChild(sibling);
        }
        oldParent->forEachChildNodeUI([](NodeUI* e) { e->layoutDirty = e->textureDirty = false; }, true);

        Transform* wrapper = target->addChild(child);
        EXPECT_EQ(child->nodeUIParent, target);
        ASSERT_EQ(child->parents.size(), 1u);
        EXPECT_EQ(child->parents.front(), wrapper);
        EXPECT_EQ(wrapper->children.size(), 1u);
        EXPECT_EQ(wrapper->parents.front(), target->uiElements);
        EXPECT_EQ(target->uiElements->children.back(), static_cast<NodeChild*>(wrapper)) << "added last";

        const std::size_t left = from == From::TheSameElement ? 2u : 1u;
        EXPECT_EQ(oldParent->uiElements->children.size(), left) << "the sibling stays";
        if (from == From::AnotherElement) {
            EXPECT_TRUE(oldParent->layoutDirty) << "the old parent lays out again without it";
        }
        if (from == From::APlainTransform) {
            EXPECT_TRUE(oldWrapper->children.empty());
        }
        // The trees go now, each with only its own elements.
    }
}

// Ratios taken from the parent follow an element that moves: after the move
// they are ratios of the new parent, and nothing points into the old one,
// which may be gone (the sanitizer build reads freed memory otherwise). A
// ratio of an element that is not the parent stays with that element.
TEST_F(ReparentTest, RatiosOfTheParentFollowAMovedElement) {
    struct Sizes {
        float width, height, marginLeft, paddingTop;
    };
    struct Case {
        const char* name;
        // Sets the child up under the old parent (200 x 100); other is an
        // element outside both parents (60 x 30).
        std::function<void(NodeUI& oldParent, NodeUI& child, NodeUI& other)> setUp;
        Sizes afterMove;   // under the new parent, 80 x 40
        Sizes afterRemove; // detached
    };
    const std::vector<Case> cases = {
        {"setWidth and setHeight",
         [](NodeUI& a, NodeUI& c, NodeUI&) {
             a.addChild(&c);
             c.setWidth(0.5f);
             c.setHeight(0.25f);
         },
         {40, 10, 0, 0}, {0, 0, 0, 0}},
        {"ratios of the parent given outright",
         [](NodeUI& a, NodeUI& c, NodeUI&) {
             a.addChild(&c);
             c.setWidthRatio(0.5f, &a);
             c.setHeightRatio(0.25f, &a);
         },
         {40, 10, 0, 0}, {0, 0, 0, 0}},
        {"ratios of the parent-to-be",
         [](NodeUI& a, NodeUI& c, NodeUI&) {
             c.setWidthRatio(0.5f, &a);
             c.setHeightRatio(0.25f, &a);
             a.addChild(&c);
         },
         {40, 10, 0, 0}, {0, 0, 0, 0}},
        {"edges",
         [](NodeUI& a, NodeUI& c, NodeUI&) {
             a.addChild(&c);
             c.boxSizing = 0;
             c.setMarginLeft(0.25f);
             c.setPaddingTop(0.5f);
         },
         {0, 0, 20, 20}, {0, 0, 0, 0}},
        {"ratios of another element",
         [](NodeUI& a, NodeUI& c, NodeUI& other) {
             a.addChild(&c);
             c.setWidthRatio(0.5f, &other);
             c.setHeightRatio(1.0f, &other);
         },
         {30, 30, 0, 0}, {30, 30, 0, 0}},
    };
    for (const bool removed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (removed ? ", removed" : ", moved"));
            NodeUI* oldParent = sized(200.0f, 100.0f);
            std::unique_ptr<NodeUI> newParent(sized(80.0f, 40.0f));
            std::unique_ptr<NodeUI> other(sized(60.0f, 30.0f));
            auto* child = new NodeUI(nullptr, false);
            std::unique_ptr<NodeUI> detached;
            c.setUp(*oldParent, *child, *other);

            if (removed) {
                ASSERT_GE(oldParent->removeChild(child), 0);
                detached.reset(child);
            } else {
                newParent->addChild(child);
            }
            delete oldParent;
            if (removed) {
                child->invalidateLayout();
            } else {
                newParent->invalidateLayout();
            }
            const Sizes& expected = removed ? c.afterRemove : c.afterMove;
            EXPECT_FLOAT_EQ(child->getWidth(), expected.width);
            EXPECT_FLOAT_EQ(child->getHeight(), expected.height);
            EXPECT_FLOAT_EQ(child->marginLeft.getValue(), expected.marginLeft);
            EXPECT_FLOAT_EQ(child->paddingTop.getValue(), expected.paddingTop);
        }
    }
}

// An edge of a descendant can reach past a moved element whose size follows
// its contents, to the element's parent: it follows the move too.
TEST_F(ReparentTest, EdgesOfDescendantsFollowAMoveThroughAnAutomaticElement) {
    NodeUI* oldParent = sized(200.0f, 100.0f);
    std::unique_ptr<NodeUI> newParent(sized(80.0f, 40.0f));
    auto* middle = new NodeUI(nullptr, false);
    oldParent->addChild(middle);
    middle->setWidthAuto();
    middle->setHeightAuto();
    auto* inner = new NodeUI(nullptr, false);
    middle->addChild(inner);
    inner->setMarginLeft(0.5f);
    inner->setMarginTop(0.25f);
    oldParent->invalidateLayout();
    EXPECT_FLOAT_EQ(inner->marginLeft.getValue(), 100.0f) << "half the old parent's width";

    newParent->addChild(middle);
    delete oldParent;
    newParent->invalidateLayout();
    EXPECT_FLOAT_EQ(inner->marginLeft.getValue(), 40.0f);
    EXPECT_FLOAT_EQ(inner->marginTop.getValue(), 10.0f);
}
