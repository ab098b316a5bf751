#include "UITest.h"

#include "core/Transform.h"
#include "ui/NodeUI.h"

#include <gtest/gtest.h>
#include <memory>

class ReparentTest : public UITest {};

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
