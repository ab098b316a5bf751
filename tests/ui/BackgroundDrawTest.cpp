/*
 * Checks that a UI element skips drawing its background only when that draw could not change any
 * pixel. DrawCount swaps GLEW's glDrawRangeElements pointer for a counting wrapper while it lives.
 * Each case renders one full-window element over a red clear and compares the draw count and the
 * centre pixel with what the case expects.
 */
#include "UITest.h"

#include "rendering/Plane.h"
#include "ui/NodeUI.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

// Counts the mesh draws made while it lives, through GLEW's entry point.
PFNGLDRAWRANGEELEMENTSPROC realDrawRangeElements = nullptr;
int drawsMade = 0;

void APIENTRY countingDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                        const void* indices) {
    ++drawsMade;
    realDrawRangeElements(mode, start, end, count, type, indices);
}

class DrawCount {
public:
    DrawCount() {
        drawsMade = 0;
        // The real pointer is saved before the swap, so the wrapper can forward every call and the
        // destructor can restore it.
        realDrawRangeElements = __glewDrawRangeElements;
        // GLEW's glDrawRangeElements calls go through this global, so every draw inside the scope
        // is counted.
        __glewDrawRangeElements = countingDrawRangeElements;
    }
    ~DrawCount() { __glewDrawRangeElements = realDrawRangeElements; }
    DrawCount(const DrawCount&) = delete;
    DrawCount& operator=(const DrawCount&) = delete;
};

} // namespace

class BackgroundDrawTest : public UITest {};

// A background that cannot change a pixel (fully transparent, blended the usual
// way, no depth test) is not drawn at all; in any other state it is, and shows
// what it should over a red window.
TEST_F(BackgroundDrawTest, OnlyABackgroundThatCannotShowIsLeftUndrawn) {
    struct Case {
        const char* name;
        float alpha;
        bool blend;
        GLenum sourceFactor;
        bool depthTest;
        int draws;
        Rgb centre;
    };
    // Centres come from blending blue (0, 0, 1, α) over red with the given source factor and
    // GL_ONE_MINUS_SRC_ALPHA. At α 0.5: 0.5·blue + 0.5·red gives 128, 0, 128. With GL_ONE and α 0,
    // blue adds onto red for 255, 0, 255. Unblended, blue replaces red. With GL_SRC_ALPHA and α 0
    // the draw adds nothing, so the depth-tested case stays red.
    const Case cases[] = {
        {"transparent and blended", 0.0f, true, GL_SRC_ALPHA, false, 0, {255, 0, 0}},
        {"transparent, not blended", 0.0f, false, GL_SRC_ALPHA, false, 1, {0, 0, 255}},
        {"transparent, blended by another rule", 0.0f, true, GL_ONE, false, 1, {255, 0, 255}},
        {"transparent, depth tested", 0.0f, true, GL_SRC_ALPHA, true, 1, {255, 0, 0}},
        {"half transparent", 0.5f, true, GL_SRC_ALPHA, false, 1, {128, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeUI element(nullptr, false);
        element.boxSizing = 0;
        element.setPixelWidth(static_cast<float>(width));
        element.setPixelHeight(static_cast<float>(height));
        element.setBackgroundColor(0.0f, 0.0f, 1.0f, c.alpha);
        element.update(&step);

        // Each case resets every state it varies and clears to red, so no case depends on the one
        // before it.
        glDisable(GL_BLEND);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.blend) {
            glEnable(GL_BLEND);
        }
        glBlendFunc(c.sourceFactor, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        if (c.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        {
            DrawCount count;
            renderUI(&element);
            EXPECT_EQ(drawsMade, c.draws);
        }
        // The depth test is turned off again before the pixel is read, so the next case starts
        // without it.
        glDisable(GL_DEPTH_TEST);
        expectPixel(width / 2, height / 2, c.centre, 1);
        // Skipping a draw must not leave the background hidden for later states that can show it.
        EXPECT_TRUE(element.background->visible) << "the background shows again when it can";
    }
}
