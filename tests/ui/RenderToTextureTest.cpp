#include "UITest.h"

#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/NodeUI.h"
#include "ui/TextLabel.h"

#include <GL/glew.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// An element in texture mode draws its subtree into its image again only when
// something in that subtree changed, nested texture-mode elements included.

namespace {

// Counts the redraws of its image.
class CountedUI : public NodeUI {
public:
    using NodeUI::NodeUI;
    int redraws = 0;

    Texture* renderToTexture(RenderOptions* renderOptions) override {
        ++redraws;
        return NodeUI::renderToTexture(renderOptions);
    }
};

} // namespace

class RenderToTextureTest : public UITest {
protected:
    template <class Element = NodeUI>
    Element* box(NodeUI* parent, float x, float y, float w, float h, Rgb colour) {
        auto* element = new Element(nullptr, false);
        parent->addChild(element);
        element->moveBody(x, y, 0.0f, false);
        element->boxSizing = 0;
        element->setPixelWidth(w);
        element->setPixelHeight(h);
        element->setBackgroundColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        return element;
    }

    std::vector<std::uint8_t> frameOf(NodeUI* root) {
        root->update(&step);
        drawUI(root);
        return readPixels(width, height);
    }

    // Pixels in the rectangle brighter than any background of the tree.
    int brightPixels(int x0, int y0, int x1, int y1) const {
        int bright = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto p = pixel(x, y);
                bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        }
        return bright;
    }
};

// The tree: a window-sized root; in it the outer element (texture mode) with a
// sibling drawn directly and the inner element (texture mode), which holds a
// leaf and a text label. Each change must redraw the images of the elements
// whose subtree it is in, and only those, once; the frame after it redraws
// nothing. The pixels show the change.
TEST_F(RenderToTextureTest, AChangeRedrawsTheImagesOfItsTextureAncestorsOnceAndNothingElse) {
    const Rgb navy{0, 0, 128}, grey{100, 100, 100}, red{255, 0, 0}, green{0, 255, 0},
        olive{128, 128, 0}, teal{0, 128, 128};
    NodeUI root(nullptr, false);
    root.setPixelWidth(static_cast<float>(width));
    root.setPixelHeight(static_cast<float>(height));
    root.setBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
    auto* outer = box<CountedUI>(&root, 2, 2, 60, 60, navy);
    auto* sibling = box(outer, 50, 50, 6, 6, red);
    auto* inner = box<CountedUI>(outer, 2, 2, 56, 40, grey);
    auto* leaf = box(inner, 2, 2, 8, 8, red);
    Font* font = fixedAdvanceFont(10);
    auto* label = new TextLabel(nullptr, font, textShader);
    inner->addChild(label);
    label->moveBody(14.0f, 4.0f, 0.0f, false);
    outer->setRenderModeTexture();
    inner->setRenderModeTexture();
    // In the window: the leaf at (6, 6) to (14, 14), the label from (18, 8), the sibling at (52, 52) to (58, 58).
    const auto labelBright = [this] { return brightPixels(18, 6, 60, 40); };

    frameOf(&root);
    ASSERT_EQ(outer->redraws, 1);
    ASSERT_EQ(inner->redraws, 1);
    expectPixel(9, 9, red);
    expectPixel(55, 55, red);
    expectPixel(40, 46, navy, 1);

    struct Case {
        const char* change;
        std::function<void()> apply;
        int outerRedraws, innerRedraws;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0, 0, [&] { expectPixel(9, 9, red); }},
        {"the leaf's colour", [&] { leaf->setBackgroundColor(0.0f, 1.0f, 0.0f, 1.0f); }, 1, 1,
         [&] { expectPixel(9, 9, green); }},
        {"the sibling's colour", [&] { sibling->setBackgroundColor(0.5f, 0.5f, 0.0f, 1.0f); }, 1, 0,
         [&] { expectPixel(55, 55, olive, 1); }},
        {"the outer element's own colour", [&] { outer->setBackgroundColor(0.0f, 0.5f, 0.5f, 1.0f); }, 1, 0,
         [&] { expectPixel(40, 46, teal, 1); }},
        {"the leaf hidden", [&] { leaf->setVisible(false); }, 1, 1, [&] { expectPixel(9, 9, grey, 1); }},
        {"the leaf hidden again", [&] { leaf->setVisible(false); }, 0, 0, [&] { expectPixel(9, 9, grey, 1); }},
        {"the leaf shown", [&] { leaf->setVisible(true); }, 1, 1, [&] { expectPixel(9, 9, green); }},
        {"the label's text", [&] { label->setText(L"HH"); }, 1, 1, [&] { EXPECT_GT(labelBright(), 10); }},
        {"the label's text cleared", [&] { label->setText(L""); }, 1, 1, [&] { EXPECT_EQ(labelBright(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        outer->redraws = inner->redraws = 0;
        c.apply();
        frameOf(&root);
        EXPECT_EQ(outer->redraws, c.outerRedraws);
        EXPECT_EQ(inner->redraws, c.innerRedraws);
        c.check();
        const std::vector<std::uint8_t> changed = readPixels(width, height);

        outer->redraws = inner->redraws = 0;
        EXPECT_EQ(frameOf(&root), changed);
        EXPECT_EQ(outer->redraws, 0) << "nothing changed since";
        EXPECT_EQ(inner->redraws, 0) << "nothing changed since";
    }
}
