/*
 * Tests NodeUI's box model: how the edge and size setters choose between ratio, pixel and
 * automatic units, and which ancestor size a ratio refers to. It also covers how boxSizing folds
 * margins and paddings into pixel sizes, automatic sizes from contents, how resizes spread to
 * descendants, placement by invalidateLayout, and adding and removing children through wrapper
 * transforms. The edges() table lets one loop run the same checks over all eight margin and
 * padding sides.
 */
#include "UITest.h"

#include "core/Transform.h"
#include "rendering/Plane.h"
#include "ui/NodeUI.h"

#include <functional>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Elements need a GL context (their background is a mesh); none of these
// pick, so they live without a physics world.

namespace {

using Element = std::unique_ptr<NodeUI>;

Element element() {
    // Top-level test elements are held by unique_ptr, so each is deleted when its test ends.
    return std::make_unique<NodeUI>(nullptr, false);
}

// A child owned by its parent's tree.
NodeUI* childOf(NodeUI* parent) {
    auto* child = new NodeUI(nullptr, false);
    parent->addChild(child);
    return child;
}

// One margin or padding side: its setter, a way to reach its UIUnit, and whether it is measured
// against width (horizontal) or height.
struct Edge {
    const char* name;
    std::function<void(NodeUI&, float)> set;
    std::function<UIUnit&(NodeUI&)> unit;
    bool horizontal;
};

const std::vector<Edge>& edges() {
    // Built once on first use: margins left, right, bottom, top, then paddings in the same order.
    static const std::vector<Edge> all = {
        {"margin left", [](NodeUI& e, float v) { e.setMarginLeft(v); }, [](NodeUI& e) -> UIUnit& { return e.marginLeft; }, true},
        {"margin right", [](NodeUI& e, float v) { e.setMarginRight(v); }, [](NodeUI& e) -> UIUnit& { return e.marginRight; }, true},
        {"margin bottom", [](NodeUI& e, float v) { e.setMarginBottom(v); }, [](NodeUI& e) -> UIUnit& { return e.marginBottom; }, false},
        {"margin top", [](NodeUI& e, float v) { e.setMarginTop(v); }, [](NodeUI& e) -> UIUnit& { return e.marginTop; }, false},
        {"padding left", [](NodeUI& e, float v) { e.setPaddingLeft(v); }, [](NodeUI& e) -> UIUnit& { return e.paddingLeft; }, true},
        {"padding right", [](NodeUI& e, float v) { e.setPaddingRight(v); }, [](NodeUI& e) -> UIUnit& { return e.paddingRight; }, true},
        {"padding bottom", [](NodeUI& e, float v) { e.setPaddingBottom(v); }, [](NodeUI& e) -> UIUnit& { return e.paddingBottom; }, false},
        {"padding top", [](NodeUI& e, float v) { e.setPaddingTop(v); }, [](NodeUI& e) -> UIUnit& { return e.paddingTop; }, false},
    };
    return all;
}

} // namespace

class BoxModelTest : public UITest {};

TEST_F(BoxModelTest, EdgeSettersTakeRatiosUpToJustAboveOneAndPixelsBeyond) {
    struct Case {
        float v;
        int type;
        float pixels; // PIXEL
        float ratio;  // RATIO
    };
    // Values up to 1.00001 are ratios, while 1.0001 and beyond are pixels. 0 and a tiny positive
    // such as 1e-8 both become 0 pixels rather than a ratio.
    const std::vector<Case> cases = {
        {0.5f, UIUnit::RATIO, 0.0f, 0.5f},       {1.0f, UIUnit::RATIO, 0.0f, 1.0f},
        {1.00001f, UIUnit::RATIO, 0.0f, 1.00001f}, {1.0001f, UIUnit::PIXEL, 1.0001f, 0.0f},
        {1e-8f, UIUnit::PIXEL, 0.0f, 0.0f},      {0.0f, UIUnit::PIXEL, 0.0f, 0.0f},
        {300.0f, UIUnit::PIXEL, 300.0f, 0.0f},
    };
    Element parent = element();
    parent->boxSizing = 0;
    parent->setPixelWidth(200.0f);
    parent->setPixelHeight(100.0f);
    NodeUI* child = childOf(parent.get());
    for (const Edge& edge : edges()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(edge.name) + " " + std::to_string(c.v));
            UIUnit& unit = edge.unit(*child);
            unit = UIUnit();
            // Resetting the unit and planting 99 pixels shows whether the setter overwrites the
            // pixel value: for 1e-8 and 0 it must read 0 afterwards.
            unit.pixels = 99.0f;
            edge.set(*child, c.v);
            ASSERT_EQ(unit.type, c.type);
            if (c.type == UIUnit::PIXEL) {
                EXPECT_FLOAT_EQ(unit.pixels, c.pixels);
            } else {
                EXPECT_FLOAT_EQ(unit.ratio, c.ratio);
                // Horizontal edges refer to the parent's width (200), vertical ones to its height
                // (100).
                EXPECT_EQ(unit.reference, edge.horizontal ? &parent->width : &parent->height);
                // Layout is recomputed before getValue: 0.5 on a left margin gives 0.5 × 200 =
                // 100, on a top margin 0.5 × 100 = 50.
                parent->invalidateLayout();
                EXPECT_FLOAT_EQ(unit.getValue(), c.ratio * (edge.horizontal ? 200.0f : 100.0f));
            }
        }
        SCOPED_TRACE(std::string(edge.name) + " automatic");
        UIUnit& unit = edge.unit(*child);
        // Starting from a ratio whose computed value is 7 shows that a negative value switches to
        // AUTO without clearing what was computed.
        unit.type = UIUnit::RATIO;
        unit.computed = 7.0f;
        edge.set(*child, -1.0f);
        EXPECT_EQ(unit.type, UIUnit::AUTO);
        parent->invalidateLayout();
        EXPECT_FLOAT_EQ(unit.getValue(), 7.0f) << "an automatic edge keeps its last value";
    }
}

TEST_F(BoxModelTest, RatiosReferToTheNearestAncestorSizeThatIsNotAutomatic) {
    Element grandparent = element();
    grandparent->boxSizing = 0;
    grandparent->setPixelWidth(300.0f);
    grandparent->setPixelHeight(120.0f);
    NodeUI* parent = childOf(grandparent.get());
    parent->boxSizing = 0;
    // An automatic width makes the parent no reference for width ratios, while its fixed height of
    // 80 still serves for height ratios.
    parent->setWidthAuto();
    parent->setPixelHeight(80.0f);
    NodeUI* child = childOf(parent);

    child->setMarginLeft(0.5f);
    child->setPaddingBottom(0.5f);
    grandparent->invalidateLayout();
    EXPECT_EQ(child->marginLeft.reference, &grandparent->width) << "past the automatic width";
    // Half of the grandparent's 300 is 150; the padding bottom is half of the parent's 80, which
    // is 40.
    EXPECT_FLOAT_EQ(child->marginLeft.getValue(), 150.0f);
    EXPECT_EQ(child->paddingBottom.reference, &parent->height);
    EXPECT_FLOAT_EQ(child->paddingBottom.getValue(), 40.0f);

    // Everything above automatic: the topmost ancestor's size.
    grandparent->setWidthAuto();
    NodeUI* late = childOf(parent);
    late->setMarginRight(0.5f);
    EXPECT_EQ(late->marginRight.reference, &grandparent->width);

    // No element above: a ratio of nothing, which is 0.
    Element orphan = element();
    orphan->setMarginLeft(0.5f);
    orphan->setWidth(0.5f);
    orphan->invalidateLayout();
    // The unit stays a ratio with no reference rather than turning into pixels.
    EXPECT_EQ(orphan->marginLeft.type, UIUnit::RATIO);
    EXPECT_EQ(orphan->marginLeft.reference, nullptr);
    EXPECT_FLOAT_EQ(orphan->marginLeft.getValue(), 0.0f);
    EXPECT_EQ(orphan->width.type, UIUnit::RATIO);
    EXPECT_FLOAT_EQ(orphan->getWidth(), 0.0f);
}

TEST_F(BoxModelTest, SetWidthAndHeightChooseRatioAutomaticOrPixels) {
    struct Case {
        const char* name;
        float v;
        int type;
        float content; // with margins 5 + 5 and boxSizing 1, parent 200 x 100
    };
    // Ratio sizes are measured against the parent, less the 10 of margins, under the default
    // boxSizing: 0.5 × 200 - 10 = 90 wide and 0.5 × 100 - 10 = 40 high. A ratio of 0 leaves -10,
    // the margins alone. An automatic size with no children is 0. A content of -1 means it is
    // worked out from v.
    const std::vector<Case> cases = {
        {"zero is a ratio of 0", 0.0f, UIUnit::RATIO, -10.0f},
        {"half of the parent less the margins", 0.5f, UIUnit::RATIO, -1.0f},
        {"a fraction up to 1.00001 is a ratio", 1.00001f, UIUnit::RATIO, -1.0f},
        {"negative is automatic", -0.5f, UIUnit::AUTO, 0.0f},
        {"pixels less the margins", 300.0f, UIUnit::PIXEL, 290.0f},
    };
    Element parent = element();
    parent->boxSizing = 0;
    parent->setPixelWidth(200.0f);
    parent->setPixelHeight(100.0f);
    for (bool horizontal : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (horizontal ? " (width)" : " (height)"));
            // Each case gets a fresh child, so no earlier setting carries over; all children stay
            // under the parent until it is deleted.
            NodeUI* child = childOf(parent.get());
            child->setMargin(5.0f, 5.0f);
            if (horizontal) {
                child->setWidth(c.v);
            } else {
                child->setHeight(c.v);
            }
            const UIUnit& unit = horizontal ? child->width : child->height;
            const float parentSize = horizontal ? 200.0f : 100.0f;
            EXPECT_EQ(unit.type, c.type);
            // For 1.00001 wide: 1.00001 × 200 - 10 ≈ 190.002.
            const float expected = c.content != -1.0f ? c.content : c.v * parentSize - 10.0f;
            EXPECT_FLOAT_EQ(horizontal ? child->getWidth() : child->getHeight(), expected);
            if (c.type == UIUnit::RATIO) {
                EXPECT_EQ(unit.reference, horizontal ? &parent->width : &parent->height);
            }
        }
    }
}

TEST_F(BoxModelTest, BoxSizingDecidesWhetherPixelSizesIncludeTheEdges) {
    struct Case {
        int boxSizing;
        float content, padded, outer;
    };
    // Margins 5 and 5, paddings 10 and 10 on both axes; the given size is 100.
    for (const Case& c : std::vector<Case>{{1, 70.0f, 90.0f, 100.0f}, {0, 100.0f, 120.0f, 130.0f}}) {
        SCOPED_TRACE(c.boxSizing);
        Element e = element();
        e->boxSizing = c.boxSizing;
        e->setMargin(5.0f, 5.0f);
        e->setPadding(10.0f);
        e->setPixelWidth(100.0f);
        e->setPixelHeight(100.0f);
        EXPECT_FLOAT_EQ(e->getWidth(), c.content);
        // The two flags add paddings and then margins to the content size.
        EXPECT_FLOAT_EQ(e->getWidth(true, false), c.padded);
        EXPECT_FLOAT_EQ(e->getWidth(true, true), c.outer);
        EXPECT_FLOAT_EQ(e->getHeight(), c.content);
        EXPECT_FLOAT_EQ(e->getHeight(true, false), c.padded);
        EXPECT_FLOAT_EQ(e->getHeight(true, true), c.outer);
    }
}

TEST_F(BoxModelTest, AutomaticSizesFollowTheContents) {
    Element parent = element();
    parent->setWidthAuto();
    parent->setHeightAuto();
    // With no children the contents measure 0 on each axis.
    EXPECT_FLOAT_EQ(parent->getContentsWidth(), 0.0f);
    EXPECT_FLOAT_EQ(parent->getWidth(), 0.0f);

    NodeUI* narrow = childOf(parent.get());
    narrow->boxSizing = 0;
    narrow->setMargin(5.0f, 2.0f);
    narrow->setPixelWidth(30.0f);
    narrow->setPixelHeight(20.0f);
    NodeUI* wide = childOf(parent.get());
    wide->boxSizing = 0;
    wide->setPixelWidth(70.0f);
    wide->setPixelHeight(10.0f);
    // Contents take the largest outer size among the children on each axis: width max(30 + 5 + 5,
    // 70) = 70, height max(20 + 2 + 2, 10) = 24. So setMargin's first value is horizontal and its
    // second vertical.
    EXPECT_FLOAT_EQ(parent->getContentsWidth(), 70.0f);
    EXPECT_FLOAT_EQ(parent->getContentsHeight(), 24.0f);
    EXPECT_FLOAT_EQ(parent->getWidth(), 0.0f) << "evaluated only when asked";
    parent->invalidateLayout();
    EXPECT_FLOAT_EQ(parent->getWidth(), 70.0f);
    EXPECT_FLOAT_EQ(parent->getHeight(), 24.0f);

    // A size from the element's own other dimension.
    Element square = element();
    square->boxSizing = 0;
    square->setPixelHeight(30.0f);
    // Twice the 30 height gives 60; later, half the 50 width gives 25.
    square->setWidthFromHeight(2.0f);
    EXPECT_FLOAT_EQ(square->getWidth(), 60.0f);
    square->setPixelWidth(50.0f);
    square->setHeightFromWidth(0.5f);
    EXPECT_FLOAT_EQ(square->getHeight(), 25.0f);
}

TEST_F(BoxModelTest, ResizesFlowDownToRatioDescendants) {
    Element root = element();
    root->boxSizing = 0;
    root->setPixelWidth(200.0f);
    NodeUI* child = childOf(root.get());
    // The reference is given outright: the child is half the root's width, and the grandchild half
    // the child's, less a margin of 10 % of the child's width.
    child->setWidthRatio(0.5f, root.get());
    NodeUI* grandchild = childOf(child);
    grandchild->setMarginLeft(0.1f);
    grandchild->setWidthRatio(0.5f, child);
    EXPECT_FLOAT_EQ(child->getWidth(), 100.0f);
    EXPECT_FLOAT_EQ(grandchild->getWidth(), 40.0f) << "half of 100 less its 10 % margin";

    // Changing the root's pixel width recomputes the chain without an invalidateLayout call: child
    // 200, margin 10 % of 200 = 20, grandchild 100 - 20 = 80.
    root->setPixelWidth(400.0f);
    EXPECT_FLOAT_EQ(child->getWidth(), 200.0f);
    EXPECT_FLOAT_EQ(grandchild->marginLeft.getValue(), 20.0f);
    EXPECT_FLOAT_EQ(grandchild->getWidth(), 80.0f);
}

TEST_F(BoxModelTest, InvalidateLayoutPlacesTheBackgroundAndTheContents) {
    Element e = element();
    e->boxSizing = 0;
    e->setMarginLeft(5.0f);
    e->setMarginRight(6.0f);
    e->setMarginBottom(7.0f);
    e->setMarginTop(8.0f);
    // Paddings go left, right, bottom, top: the padded box is 50 + 2 + 3 = 55 wide and 20 + 4 + 5
    // = 29 high.
    e->setPadding(2.0f, 3.0f, 4.0f, 5.0f);
    e->setPixelWidth(50.0f);
    e->setPixelHeight(20.0f);
    e->invalidateLayout();

    // The box moves by the left and bottom margins and the contents further by the left and bottom
    // paddings, so positions count from the bottom-left corner.
    EXPECT_EQ(e->boxTransform->translationVector, glm::vec3(5.0f, 7.0f, 0.0f));
    EXPECT_EQ(e->contentsTransform->translationVector, glm::vec3(2.0f, 4.0f, 0.0f));
    // The background spans the padded box: 55 x 29 from the margins' corner.
    const glm::mat4& background = e->background->childTransform->getWorldMatrix();
    // Mapping the unit square's corners through the background's world matrix gives its extent:
    // from (5, 7) to (5 + 55, 7 + 29) = (60, 36).
    const glm::vec4 low = background * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec4 high = background * glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(low.x, 5.0f);
    EXPECT_FLOAT_EQ(low.y, 7.0f);
    EXPECT_FLOAT_EQ(high.x, 60.0f);
    EXPECT_FLOAT_EQ(high.y, 36.0f);
}

TEST_F(BoxModelTest, ChildrenComeAndGoThroughWrappers) {
    Element parent = element();
    NodeUI* first = childOf(parent.get());
    NodeUI* grandchild = childOf(first);
    // All dirty flags are cleared first, so the checks below see only what addChild sets.
    parent->forEachChildNodeUI([](NodeUI* e) { e->layoutDirty = e->textureDirty = false; }, true);

    auto* second = new NodeUI(nullptr, false);
    // The returned wrapper Transform holds the new child, and the child points back to its element
    // parent.
    Transform* wrapper = parent->addChild(second);
    EXPECT_EQ(second->nodeUIParent, parent.get());
    ASSERT_EQ(wrapper->children.size(), 1u);
    EXPECT_EQ(wrapper->children.front(), static_cast<NodeChild*>(second));
    EXPECT_TRUE(parent->layoutDirty && parent->textureDirty);
    // Adding a child re-dirties the existing descendants too, not only the parent.
    EXPECT_TRUE(first->layoutDirty && grandchild->layoutDirty && grandchild->textureDirty);

    // Descendants depth first, each after its own; self last.
    std::vector<NodeUI*> order;
    parent->forEachChildNodeUI([&order](NodeUI* e) { order.push_back(e); }, true);
    EXPECT_EQ(order, (std::vector<NodeUI*>{grandchild, first, second, parent.get()}));

    parent->forEachChildNodeUI([](NodeUI* e) { e->layoutDirty = e->textureDirty = false; }, true);
    std::unique_ptr<NodeUI> stranger = element();
    // -1 means the element is not a child here; a failed removal changes no parent link and no
    // dirty flag.
    EXPECT_EQ(parent->removeChild(stranger.get()), -1);
    EXPECT_EQ(first->removeChild(second), -1) << "a child of another element";
    EXPECT_EQ(second->nodeUIParent, parent.get());
    EXPECT_FALSE(parent->layoutDirty);

    // 0 is success. Passing false leaves the parent's layout clean, while the default call on
    // second below marks it dirty.
    EXPECT_EQ(parent->removeChild(first, false), 0);
    EXPECT_EQ(first->nodeUIParent, nullptr);
    // The removed element's parents list is emptied, and its wrapper leaves uiElements, which
    // keeps one entry for the remaining child.
    EXPECT_TRUE(first->parents.empty());
    EXPECT_EQ(parent->uiElements->children.size(), 1u);
    EXPECT_FALSE(parent->layoutDirty);
    EXPECT_EQ(parent->removeChild(second), 0);
    EXPECT_TRUE(parent->layoutDirty);
    delete first; // detached elements are the caller's
    delete second;
}
