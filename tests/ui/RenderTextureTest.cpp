/*
 * Tests that an element in texture mode draws its subtree into an image which, laid on the screen,
 * matches drawing it directly, and how that image's frame buffer and texture are kept. Two helpers
 * watch GL itself: FramebufferCount swaps GLEW's frame buffer generator for a counting one while
 * it lives, and liveTextures scans texture names. The fixture builds solid-colour boxes under a
 * parent and renders a frame the way the game does, returning its pixels. The tests cover pixel
 * equality, when a resize remakes the frame buffer, textures left behind across resizes, and
 * unloading then reloading.
 */
#include "PixelTexture.h"
#include "UITest.h"

#include "rendering/FBOTexture.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/Plane.h"
#include "rendering/StandardFrameBuffer.h"
#include "ui/NodeUI.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Counts the frame buffers made while it lives, through GLEW's entry point.
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers = nullptr;
// Zeroed by each FramebufferCount and by resizeAndDraw, so each count starts from a known zero.
int framebuffersMade = 0;

// Adds n before forwarding, so a call that makes two buffers counts as two.
void APIENTRY countingGenFramebuffers(GLsizei n, GLuint* ids) {
    framebuffersMade += n;
    realGenFramebuffers(n, ids);
}

class FramebufferCount {
public:
    FramebufferCount() {
        framebuffersMade = 0;
        // The real pointer is saved before it is replaced; the destructor puts it back, and
        // copying is deleted so only one object restores it.
        realGenFramebuffers = __glewGenFramebuffers;
        __glewGenFramebuffers = countingGenFramebuffers;
    }
    ~FramebufferCount() { __glewGenFramebuffers = realGenFramebuffers; }
    FramebufferCount(const FramebufferCount&) = delete;
    FramebufferCount& operator=(const FramebufferCount&) = delete;
};

// GL textures alive in the context, among the names GL hands out first.
int liveTextures() {
    int count = 0;
    // Checks each name from 1 to 4095 with glIsTexture, so a texture named 4096 or higher is not
    // counted.
    for (GLuint name = 1; name < 4096; ++name) {
        count += glIsTexture(name) == GL_TRUE ? 1 : 0;
    }
    return count;
}

} // namespace

class RenderTextureTest : public UITest {
protected:
    NodeUI* box(NodeUI* parent, float x, float y, float w, float h, glm::vec3 colour) {
        auto* element = new NodeUI(nullptr, false);
        parent->addChild(element);
        element->moveBody(x, y, 0.0f, false);
        element->boxSizing = 0;
        element->setPixelWidth(w);
        element->setPixelHeight(h);
        element->setBackgroundColor(colour.r, colour.g, colour.b, 1.0f);
        return element;
    }

    // Updates and draws the tree, as the game does each step.
    std::vector<std::uint8_t> frameOf(NodeUI* root) {
        // The update comes before the draw so layout and dirty flags are settled for this frame;
        // the returned pixels cover the whole window.
        root->update(&step);
        drawUI(root);
        return readPixels(width, height);
    }
};

TEST_F(RenderTextureTest, AnElementDrawnThroughItsTextureLooksAsWhenDrawnDirectly) {
    NodeUI root(nullptr, false);
    root.setPixelWidth(static_cast<float>(width));
    root.setPixelHeight(static_cast<float>(height));
    root.setBackgroundColor(0.1f, 0.1f, 0.4f, 1.0f);
    NodeUI* panel = box(&root, 8, 6, 40, 30, {0.8f, 0.2f, 0.1f});
    panel->setMargin(2.0f, 3.0f);
    panel->setPadding(3.0f);
    box(panel, 4, 2, 10, 12, {0.1f, 0.9f, 0.3f});
    // An image on a background, under the element's tint.
    NodeUI* pictured = box(panel, 20, 10, 8, 8, {1.0f, 1.0f, 1.0f});
    std::vector<std::uint8_t> checker;
    for (int i = 0; i < 16; ++i) {
        // (i + i / 4) % 2 flips the start of each 4-texel row: i = 0 gives 40, i = 1 gives 255,
        // and i = 4 gives 5 % 2 = 1, so 255 again, which makes a checker of red-heavy and
        // blue-heavy texels.
        const std::uint8_t v = ((i + i / 4) % 2) != 0 ? 255 : 40;
        checker.insert(checker.end(), {v, 128, static_cast<std::uint8_t>(255 - v), 255});
    }
    pictured->background->mesh->pushTexture(pixelTexture(4, 4, 4, checker));

    // The same tree is drawn first directly and then with the panel in texture mode; every byte of
    // the two frames must match.
    const std::vector<std::uint8_t> direct = frameOf(&root);
    panel->setRenderModeTexture();
    const std::vector<std::uint8_t> throughTexture = frameOf(&root);
    ASSERT_NE(panel->renderedTexture, nullptr);
    // 50 = 40 + 4 + 6: the content width plus two 2-pixel horizontal margins and two 3-pixel
    // paddings.
    EXPECT_EQ(panel->renderedTexture->width, 40u + 4u + 6u) << "the outer box";

    int differing = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        differing += direct[i] != throughTexture[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // The red panel is where it belongs: its padded box starts at (10, 9).
    expectPixel(11, 10, {204, 51, 26}, 1);
    // 0.8, 0.2 and 0.1 times 255 give 204, 51 and 25.5, which is 26 within a tolerance of 1; at x
    // = 9, just left of the box, the root's 0.1, 0.1, 0.4 gives 26, 26, 102.
    expectPixel(9, 10, {26, 26, 102}, 1);
}

TEST_F(RenderTextureTest, TheFrameBufferIsRemadeOnlyWhenTheWholePixelSizeChanges) {
    NodeUI element(nullptr, false);
    element.boxSizing = 0;
    element.setRenderModeTexture();
    frameOf(&element);
    // With width and height still zero nothing is drawn, so no frame buffer or texture is made.
    EXPECT_EQ(element.frameBuffer, nullptr) << "nothing to draw at 0 x 0";
    EXPECT_EQ(element.renderedTexture, nullptr);

    element.setPixelHeight(40.0f);
    auto resizeAndDraw = [&](float w) {
        element.setPixelWidth(w);
        // invalidateTree forces a redraw at the new width, and the counter is zeroed so each call
        // reports only its own frame buffers.
        element.invalidateTree();
        framebuffersMade = 0;
        frameOf(&element);
        ASSERT_NE(element.renderedTexture, nullptr);
    };
    resizeAndDraw(100.0f);
    // Counting starts only after the first 100-pixel draw, so the frame buffer made for that draw
    // is not counted.
    FramebufferCount count;
    EXPECT_EQ(element.frameBuffer->width, 100u);

    resizeAndDraw(120.0f);
    // Going from 100 to 120 changes the whole width, so exactly one new frame buffer is made.
    EXPECT_EQ(framebuffersMade, 1);
    EXPECT_EQ(element.frameBuffer->width, 120u);
    EXPECT_EQ(element.renderedTexture->width, 120u);

    resizeAndDraw(100.2f);
    // Going from 120 down to 100.2 is again a new whole width.
    EXPECT_EQ(framebuffersMade, 1);
    // Marks the texture object so the next step can tell whether it is the same one.
    element.renderedTexture->name = "kept";
    resizeAndDraw(100.7f);
    EXPECT_EQ(framebuffersMade, 0) << "the same 100 whole pixels";
    EXPECT_EQ(element.renderedTexture->name, "kept") << "the image is refreshed, not replaced";
    EXPECT_EQ(element.frameBuffer->width, 100u);
}

TEST_F(RenderTextureTest, AHundredWidthChangesLeaveNoTextureBehind) {
    NodeUI element(nullptr, false);
    element.boxSizing = 0;
    element.setPixelHeight(10.0f);
    element.setRenderModeTexture();
    element.setPixelWidth(20.0f);
    frameOf(&element);
    // Taken after the first draw, so the element's own texture is already in the count.
    const int before = liveTextures();

    for (int i = 0; i < 100; ++i) {
        // Widths cycle through 21 to 27, so every step changes the whole pixel width and replaces
        // the image.
        element.setPixelWidth(21.0f + static_cast<float>(i % 7));
        element.invalidateTree();
        frameOf(&element);
    }
    EXPECT_EQ(liveTextures(), before);
    // After all the replacements, the plane's mesh holds a single texture, which is the current
    // image.
    ASSERT_EQ(element.texturePlane->mesh->textures.size(), 1u);
    EXPECT_EQ(element.texturePlane->mesh->textures[0], element.renderedTexture);
    EXPECT_EQ(element.renderedTexture->referenceCount, 1) << "the plane's mesh holds the only reference";
}

TEST_F(RenderTextureTest, UnloadingDropsTheImageAndTheNextDrawMakesItAgain) {
    NodeUI root(nullptr, false);
    root.setPixelWidth(static_cast<float>(width));
    root.setPixelHeight(static_cast<float>(height));
    root.setBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
    NodeUI* panel = box(&root, 8, 8, 30, 20, {0.2f, 0.6f, 1.0f});
    box(panel, 5, 5, 6, 6, {1.0f, 1.0f, 0.0f});
    panel->setRenderModeTexture();
    root.load();
    const std::vector<std::uint8_t> before = frameOf(&root);
    ASSERT_NE(panel->frameBuffer, nullptr);

    // Unloading frees the frame buffer, the plane and the image, and marks the texture dirty so
    // the first draw after load rebuilds them.
    root.unload();
    EXPECT_EQ(panel->frameBuffer, nullptr);
    EXPECT_EQ(panel->texturePlane, nullptr);
    EXPECT_EQ(panel->renderedTexture, nullptr);
    EXPECT_TRUE(panel->textureDirty);
    root.load();
    EXPECT_EQ(frameOf(&root), before);
    // The yellow child spans 8 + 5 = 13 to 19 on both axes, so (14, 14) shows it in the rebuilt
    // image.
    expectPixel(14, 14, {255, 255, 0});
}
