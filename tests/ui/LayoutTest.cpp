/*
 * Checks how horizontal and vertical linear layouts place their children by comparing the
 * translations of the wrapper Transforms that addChild returns after an update. Along the main
 * axis, children follow one another in the order they were added, and a column starts from the
 * top. A fixed-size layout splits its free space by its alignment, and across the axis each child
 * is aligned on its own. Placement runs again only once the tree is invalidated.
 */
#include "UITest.h"

#include "core/Transform.h"
#include "ui/HorizontalLinearLayout.h"
#include "ui/VerticalLinearLayout.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    bool horizontal;
    float width, height; // of the layout; automatic follows the contents
    int horizontalAlignment, verticalAlignment;
    std::vector<glm::vec2> children; // outer sizes, in the order added
    std::vector<glm::vec2> placed;   // wrapper translations, in the same order
};

} // namespace

class LayoutTest : public UITest {};

TEST_F(LayoutTest, LinearLayoutsPlaceTheirChildrenByTheirAlignments) {
    using L = LinearLayout;
    const std::vector<glm::vec2> row = {{30, 20}, {50, 10}};
    const std::vector<glm::vec2> column = {{10, 10}, {20, 20}, {30, 30}};
    // Row outer widths sum to 80, so a row centred in 200 starts at (200 - 80) / 2 = 60 and its
    // second child at 60 + 30 = 90. Column heights sum to 60, so at the bottom the first child
    // sits at 60 - 10 = 50, and centred in 200 every child moves up by (200 - 60) / 2 = 70.
    const std::vector<Case> cases = {
        {"row, left, bottom", true, automatic, automatic, L::LEFT, L::BOTTOM, row, {{0, 0}, {30, 0}}},
        {"row centred in 200", true, 200, automatic, L::CENTER, L::BOTTOM, row, {{60, 0}, {90, 0}}},
        {"row right in 200", true, 200, automatic, L::RIGHT, L::BOTTOM, row, {{120, 0}, {150, 0}}},
        {"automatic row centred starts at 0", true, automatic, automatic, L::CENTER, L::BOTTOM, row, {{0, 0}, {30, 0}}},
        {"row 100 high, each child centred", true, automatic, 100, L::LEFT, L::CENTER, row, {{0, 40}, {30, 45}}},
        {"row 100 high, each child on top", true, automatic, 100, L::LEFT, L::TOP, row, {{0, 80}, {30, 90}}},
        {"column, first on top", false, automatic, automatic, L::LEFT, L::BOTTOM, column, {{0, 50}, {0, 30}, {0, 0}}},
        {"column at the top of 200", false, automatic, 200, L::LEFT, L::TOP, column, {{0, 190}, {0, 170}, {0, 140}}},
        {"column centred in 200", false, automatic, 200, L::LEFT, L::CENTER, column, {{0, 120}, {0, 100}, {0, 70}}},
        {"column 100 wide, each child centred", false, 100, automatic, L::CENTER, L::BOTTOM, column,
         {{45, 50}, {40, 30}, {35, 0}}},
        {"column 100 wide, each child right", false, 100, automatic, L::RIGHT, L::BOTTOM, column,
         {{90, 50}, {80, 30}, {70, 0}}},
        {"no children", true, 200, 100, L::CENTER, L::CENTER, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside a parent, as in a real tree: the parent's layout evaluates the
        // layout's sizes before the layout places its children.
        auto root = std::make_unique<NodeUI>(nullptr, false);
        root->setPixelWidth(400.0f);
        root->setPixelHeight(400.0f);
        // The casts give both branches of the conditional the common base type, so one pointer
        // serves either layout.
        LinearLayout* layout = c.horizontal ? static_cast<LinearLayout*>(new HorizontalLinearLayout(nullptr))
                                            : static_cast<LinearLayout*>(new VerticalLinearLayout(nullptr));
        root->addChild(layout);
        if (c.width != automatic) {
            layout->setPixelWidth(c.width);
        }
        if (c.height != automatic) {
            layout->setPixelHeight(c.height);
        }
        layout->horizontalAlignment = c.horizontalAlignment;
        layout->verticalAlignment = c.verticalAlignment;
        std::vector<Transform*> wrappers;
        for (const glm::vec2& size : c.children) {
            auto* child = new NodeUI(nullptr, false);
            wrappers.push_back(layout->addChild(child));
            // Outer sizes made of content and margins.
            child->boxSizing = 0;
            child->setMargin(2.0f, 2.0f);
            // Subtracting 4 from the content size, with a margin of 2 set above, makes the child's
            // outer size equal the size given in the case.
            child->setPixelWidth(size.x - 4.0f);
            child->setPixelHeight(size.y - 4.0f);
        }
        root->update(&step);

        float sum = 0.0f;
        for (const glm::vec2& size : c.children) {
            sum += c.horizontal ? size.x : size.y;
        }
        // The contents along the main axis are the outer sizes added up. With no children that is
        // 0, and the placement loop below checks nothing.
        EXPECT_FLOAT_EQ(c.horizontal ? layout->getContentsWidth() : layout->getContentsHeight(), sum);
        if (c.width == automatic && c.horizontal) {
            EXPECT_FLOAT_EQ(layout->getWidth(), sum);
        }
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            EXPECT_EQ(wrappers[i]->translationVector, glm::vec3(c.placed[i], 0.0f)) << "child " << i;
        }
    }
}

// A layout made with no arguments but its parent has these defaults for tint, alpha, mouse picking
// and sizing.
TEST_F(LayoutTest, LayoutsAreTransparentAndDoNotPick) {
    HorizontalLinearLayout layout(nullptr);
    EXPECT_EQ(layout.bgTint, glm::vec3(-1.0f, -1.0f, -1.0f));
    EXPECT_FLOAT_EQ(layout.bgAlpha, 0.0f);
    EXPECT_FALSE(layout.mouseEnabled);
    EXPECT_EQ(layout.width.type, UIUnit::AUTO);
    EXPECT_EQ(layout.height.type, UIUnit::AUTO);
}

// The layout has no parent here and is updated directly, so the first child's width of 30 puts the
// second wrapper at x = 30.
TEST_F(LayoutTest, ChildrenMoveOnlyWhenTheLayoutIsDirty) {
    HorizontalLinearLayout layout(nullptr);
    auto* first = new NodeUI(nullptr, false);
    auto* second = new NodeUI(nullptr, false);
    layout.addChild(first);
    Transform* secondWrapper = layout.addChild(second);
    first->boxSizing = 0;
    first->setPixelWidth(30.0f);
    layout.update(&step);
    EXPECT_FLOAT_EQ(secondWrapper->translationVector.x, 30.0f);

    first->setPixelWidth(60.0f);
    layout.update(&step);
    EXPECT_FLOAT_EQ(secondWrapper->translationVector.x, 30.0f) << "a size change alone re-places nothing";
    // Only invalidating the tree makes the next update place the children again, which moves the
    // second child after the 60-wide first.
    layout.invalidateTree();
    layout.update(&step);
    EXPECT_FLOAT_EQ(secondWrapper->translationVector.x, 60.0f);
}
