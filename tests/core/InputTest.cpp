#include "app/Callbacks.h"
#include "app/Engine.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Step.h"

#include "GLContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the game can ask about one key or button after a step's events.
struct Seen {
    bool down;
    bool justPressed;
    bool justReleased;
};

struct InputEvent {
    int code;
    int action;
};

// One loop step: the events of its poll, then what the update sees.
struct StepCase {
    std::vector<InputEvent> events;
    Seen seen;
};

struct SequenceCase {
    const char* name;
    std::vector<StepCase> steps;
};

// Steps in columns: held (down), just pressed, just released. A press is
// always seen in a step of its own; a release that came in the same poll as
// its press is seen in the next step, the key held in between. A double tap
// within one poll counts as one tap: one press, then one release.
std::vector<SequenceCase> sequences(int code) {
    const InputEvent press{code, GLFW_PRESS};
    const InputEvent release{code, GLFW_RELEASE};
    const InputEvent repeat{code, GLFW_REPEAT};
    return {
        {"press, hold with repeats, release",
         {{{press}, {true, true, false}},
          {{}, {true, false, false}},
          {{repeat, repeat}, {true, false, false}},
          {{release}, {false, false, true}},
          {{}, {false, false, false}}}},
        {"press and release in one poll",
         {{{press, release}, {true, true, false}}, {{}, {false, false, true}}, {{}, {false, false, false}}}},
        {"press and release in consecutive polls",
         {{{press}, {true, true, false}}, {{release}, {false, false, true}}, {{}, {false, false, false}}}},
        {"a double tap within one poll",
         {{{press, release, press, release}, {true, true, false}},
          {{}, {false, false, true}},
          {{}, {false, false, false}}}},
        {"a tap, then down again within one poll",
         {{{press, release, press}, {true, true, false}},
          {{}, {true, false, false}},
          {{release}, {false, false, true}}}},
        {"taps in consecutive polls",
         {{{press, release}, {true, true, false}},
          {{press, release}, {true, true, true}},
          {{}, {false, false, true}},
          {{}, {false, false, false}}}},
        {"released and pressed again in one poll",
         {{{press}, {true, true, false}},
          {{release, press}, {true, true, true}},
          {{}, {true, false, false}},
          {{release}, {false, false, true}}}},
        {"a repeat alone changes nothing", {{{repeat}, {false, false, false}}}},
    };
}

void expectSeen(const Seen& actual, const Seen& expected) {
    EXPECT_EQ(actual.down, expected.down);
    EXPECT_EQ(actual.justPressed, expected.justPressed);
    EXPECT_EQ(actual.justReleased, expected.justReleased);
}

// The keyboard and the mouse through their own operations, called directly
// as a game or a test would, without the GLFW callbacks in between.
struct Device {
    const char* name;
    int code;
    std::function<void(int)> down;
    std::function<void(int)> up;
    std::function<void()> endStep;
    std::function<void()> reset;
    std::function<Seen(int)> seen;
};

std::vector<Device> devices() {
    static Step step;
    Keyboard& keyboard = Keyboard::getInstance();
    Mouse& mouse = Mouse::getInstance();
    return {
        {"keyboard", GLFW_KEY_Q, [&](int c) { keyboard.keyDownListener(c); },
         [&](int c) { keyboard.keyUpListener(c); }, [&] { keyboard.update(&step); }, [&] { keyboard.reset(); },
         [&](int c) -> Seen { return {keyboard.keyDown(c), keyboard.keyJustPressed(c), keyboard.keyJustReleased(c)}; }},
        {"mouse", GLFW_MOUSE_BUTTON_LEFT, [&](int c) { mouse.mouseDownListener(c); },
         [&](int c) { mouse.mouseUpListener(c); }, [&] { mouse.update(&step); }, [&] { mouse.reset(); },
         [&](int c) -> Seen {
             return {mouse.heldButtons.count(c) != 0, mouse.pressedButtons.count(c) != 0,
                     mouse.releasedButtons.count(c) != 0};
         }},
    };
}

} // namespace

// A release of something not held ends nothing: its press was never seen
// (made in another window, or forgotten by a reset). The listeners keep that
// rule themselves, not only the callbacks in front of them.
TEST(InputTest, AReleaseWhosePressWasNeverSeenIsNoInput) {
    for (const Device& d : devices()) {
        SCOPED_TRACE(d.name);
        d.reset();
        d.up(d.code);
        expectSeen(d.seen(d.code), {false, false, false});
        d.endStep();
        expectSeen(d.seen(d.code), {false, false, false});

        // Another code held stays held through the stray release.
        d.down(d.code + 1);
        d.endStep();
        d.up(d.code);
        d.endStep();
        expectSeen(d.seen(d.code + 1), {true, false, false});
        expectSeen(d.seen(d.code), {false, false, false});
        d.reset();
    }
}

// A reset (the window lost the focus) forgets every state the poll left,
// pending releases included: nothing comes out of it in the next steps, and
// the later release of what was down then is no input.
TEST(InputTest, AResetLeavesNothingForTheNextSteps) {
    struct Case {
        const char* name;
        std::function<void(const Device&)> before;
    };
    const std::vector<Case> cases = {
        {"held over steps", [](const Device& d) { d.down(d.code); d.endStep(); }},
        {"pressed in this step", [](const Device& d) { d.down(d.code); }},
        {"a tap whose release waits for the next step", [](const Device& d) { d.down(d.code); d.up(d.code); }},
        {"released in this step", [](const Device& d) { d.down(d.code); d.endStep(); d.up(d.code); }},
    };
    for (const Device& d : devices()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.name);
            d.reset();
            c.before(d);
            d.reset();
            expectSeen(d.seen(d.code), {false, false, false});
            for (int i = 0; i < 2; ++i) {
                d.endStep();
                expectSeen(d.seen(d.code), {false, false, false});
            }
            d.up(d.code);
            expectSeen(d.seen(d.code), {false, false, false});
            d.endStep();
            expectSeen(d.seen(d.code), {false, false, false});
        }
    }
}

TEST(KeyboardTest, KeyStatesFollowTheStepsOfThePoll) {
    Keyboard& keyboard = Keyboard::getInstance();
    Step step;
    const int other = GLFW_KEY_B;
    keyboard.keyDownListener(other); // a key held throughout must be untouched by the others
    for (const SequenceCase& c : sequences(GLFW_KEY_A)) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            for (const InputEvent& e : c.steps[i].events) {
                orva::keyCallback(nullptr, e.code, 0, e.action, 0);
            }
            expectSeen({keyboard.keyDown(GLFW_KEY_A), keyboard.keyJustPressed(GLFW_KEY_A),
                        keyboard.keyJustReleased(GLFW_KEY_A)},
                       c.steps[i].seen);
            EXPECT_TRUE(keyboard.keyDown(other));
            keyboard.update(&step);
        }
    }
    EXPECT_EQ(keyboard.heldKeys.size(), 1u);
}

TEST(KeyboardTest, ModifierFlagsComeFromTheLatestKeyEventOfAnyKind) {
    Keyboard& keyboard = Keyboard::getInstance();
    struct Case {
        int action;
        int mods;
        bool shift, control, alt, super;
    };
    const std::vector<Case> cases = {
        {GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL, true, true, false, false},
        {GLFW_REPEAT, GLFW_MOD_ALT, false, false, true, false},
        {GLFW_REPEAT, GLFW_MOD_SUPER | GLFW_MOD_SHIFT, true, false, false, true},
        {GLFW_REPEAT, GLFW_MOD_CAPS_LOCK, false, false, false, false},
        {GLFW_RELEASE, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER, true, true, true, true},
        {GLFW_PRESS, 0, false, false, false, false},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE("event " + std::to_string(i + 1));
        const Case& c = cases[i];
        orva::keyCallback(nullptr, GLFW_KEY_X, 0, c.action, c.mods);
        EXPECT_EQ(keyboard.shift, c.shift);
        EXPECT_EQ(keyboard.control, c.control);
        EXPECT_EQ(keyboard.alt, c.alt);
        EXPECT_EQ(keyboard.super, c.super);
    }
    EXPECT_TRUE(keyboard.keyDown(GLFW_KEY_X));
}

TEST(MouseTest, ButtonStatesFollowTheStepsOfThePoll) {
    Mouse& mouse = Mouse::getInstance();
    Step step;
    for (int button : {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT}) {
        for (const SequenceCase& c : sequences(button)) {
            SCOPED_TRACE(std::string(c.name) + ", button " + std::to_string(button));
            for (size_t i = 0; i < c.steps.size(); i++) {
                SCOPED_TRACE("step " + std::to_string(i + 1));
                for (const InputEvent& e : c.steps[i].events) {
                    orva::mouseButtonCallback(nullptr, e.code, e.action, 0);
                }
                const Seen& expected = c.steps[i].seen;
                expectSeen({mouse.heldButtons.count(button) != 0, mouse.pressedButtons.count(button) != 0,
                            mouse.releasedButtons.count(button) != 0},
                           expected);
                const bool left = button == GLFW_MOUSE_BUTTON_LEFT;
                EXPECT_EQ(mouse.leftJustPressed(), left && expected.justPressed);
                EXPECT_EQ(mouse.leftJustReleased(), left && expected.justReleased);
                mouse.update(&step);
            }
        }
    }
}

// Every notch of a poll counts: the step sees their sum.
TEST(MouseTest, TheScrollsOfAPollAddUpUntilTheUpdate) {
    Mouse& mouse = Mouse::getInstance();
    Step step;
    orva::scrollCallback(nullptr, 0.0, 1.0);
    orva::scrollCallback(nullptr, 0.0, 1.0);
    EXPECT_EQ(mouse.scrollDelta, 2.0);
    mouse.update(&step);
    EXPECT_EQ(mouse.scrollDelta, 0.0);
    orva::scrollCallback(nullptr, 0.0, 2.0);
    orva::scrollCallback(nullptr, 7.0, -1.0);
    EXPECT_EQ(mouse.scrollDelta, 1.0);
    mouse.update(&step);
    orva::scrollCallback(nullptr, 3.0, 0.0); // horizontal only
    EXPECT_EQ(mouse.scrollDelta, 0.0);
}

TEST(MouseTest, WithoutAWindowPositionsClampToTheOrigin) {
    Mouse& mouse = Mouse::getInstance();
    ASSERT_EQ(orva::window, nullptr);
    mouse.mousePositionListener(30.0, 40.0);
    EXPECT_EQ(mouse.mouseX, 0.0);
    EXPECT_EQ(mouse.mouseY, 0.0);
    EXPECT_EQ(mouse.rawX, 30.0);
    EXPECT_EQ(mouse.rawY, 40.0);
}

// The position rules read the size of orva::window: a real 64 x 64 window.
class MousePositionTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        orva::window = window;
        // The cases start from the origin, whatever earlier tests left.
        Mouse& mouse = Mouse::getInstance();
        mouse.active = true;
        mouse.rawX = mouse.rawY = mouse.mouseX = mouse.mouseY = 0.0;
    }
    void TearDown() override {
        orva::window = nullptr;
        GLContextTest::TearDown();
    }

    struct Move {
        double x, yFromTop;
        double mouseX, mouseY;
    };

    void expectMoves(const std::vector<Move>& moves) {
        Mouse& mouse = Mouse::getInstance();
        for (size_t i = 0; i < moves.size(); i++) {
            const Move& m = moves[i];
            SCOPED_TRACE("move " + std::to_string(i + 1) + " to " + std::to_string(m.x) + ", " +
                         std::to_string(m.yFromTop));
            orva::cursorPositionCallback(window, m.x, m.yFromTop);
            EXPECT_EQ(mouse.mouseX, m.mouseX);
            EXPECT_EQ(mouse.mouseY, m.mouseY);
        }
    }
};

TEST_F(MousePositionTest, CapturedCursorMovesByTheRawDeltasWithinTheWindow) {
    orva::cursorMode = GLFW_CURSOR_DISABLED;
    const double h = height;
    expectMoves({
        {10, h - 10, 10, 10},
        {60, h - 20, 60, 20},
        {110, h - 20, 64, 20},   // 50 right from 60: held at the right edge
        {100, h - 20, 54, 20},   // 10 back from wherever the raw cursor went
        {-100, h + 136, 0, 0},   // far past the bottom left corner
        {-90, h + 126, 10, 10},
    });
    EXPECT_EQ(Mouse::getInstance().rawX, -90.0);
    EXPECT_EQ(Mouse::getInstance().rawY, -126.0);
}

TEST_F(MousePositionTest, FreeCursorIsClampedIntoTheWindowWithYUpwards) {
    orva::cursorMode = GLFW_CURSOR_HIDDEN;
    const double h = height;
    expectMoves({
        {30, 24, 30, h - 24},
        {-5, h + 6, 0, 0},
        {100, -10, 64, 64},
        {64, 0, 64, 64},
        {0, h, 0, 0},
        {12.5, h - 7.25, 12.5, 7.25},
    });
    // The raw position follows the cursor here too, as camera turning reads it.
    EXPECT_EQ(Mouse::getInstance().rawX, 12.5);
    EXPECT_EQ(Mouse::getInstance().rawY, 7.25);
}

TEST_F(MousePositionTest, AnInactiveMouseIgnoresMotion) {
    Mouse& mouse = Mouse::getInstance();
    for (int mode : {GLFW_CURSOR_DISABLED, GLFW_CURSOR_NORMAL}) {
        SCOPED_TRACE("cursor mode " + std::to_string(mode));
        orva::cursorMode = mode;
        mouse.active = true;
        orva::cursorPositionCallback(window, 20, 30);
        const double x = mouse.mouseX, y = mouse.mouseY, rawX = mouse.rawX, rawY = mouse.rawY;
        mouse.active = false;
        orva::cursorPositionCallback(window, 40, 10);
        EXPECT_EQ(mouse.mouseX, x);
        EXPECT_EQ(mouse.mouseY, y);
        EXPECT_EQ(mouse.rawX, rawX);
        EXPECT_EQ(mouse.rawY, rawY);
    }
}
