#include "app/Callbacks.h"
#include "core/Configuration.h"
#include "app/Engine.h"
#include "core/Keyboard.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Step.h"

#include "LogCapture.h"
#include "PrivateXServer.h"
#include "ScratchDir.h"
#include "X11Window.h"
#include "XServerTurn.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace {

// The callbacks installed on the window: GLFW answers a setter with the one
// it replaces, which is put straight back.
struct Installed {
    GLFWkeyfun key;
    GLFWmousebuttonfun mouseButton;
    GLFWcursorposfun cursorPosition;
    GLFWscrollfun scroll;
    GLFWwindowfocusfun focus;
};

Installed installedCallbacks(GLFWwindow* window) {
    Installed installed{};
    installed.key = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, installed.key);
    installed.mouseButton = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, installed.mouseButton);
    installed.cursorPosition = glfwSetCursorPosCallback(window, nullptr);
    glfwSetCursorPosCallback(window, installed.cursorPosition);
    installed.scroll = glfwSetScrollCallback(window, nullptr);
    glfwSetScrollCallback(window, installed.scroll);
    installed.focus = glfwSetWindowFocusCallback(window, nullptr);
    glfwSetWindowFocusCallback(window, installed.focus);
    return installed;
}

void expectInputCallbacks(GLFWwindow* window) {
    const Installed installed = installedCallbacks(window);
    EXPECT_EQ(installed.key, orva::keyCallback);
    EXPECT_EQ(installed.mouseButton, orva::mouseButtonCallback);
    EXPECT_EQ(installed.cursorPosition, orva::cursorPositionCallback);
    EXPECT_EQ(installed.scroll, orva::scrollCallback);
    EXPECT_EQ(installed.focus, orva::focusCallback);
}

struct Size {
    int width;
    int height;
};

Size windowSize() {
    Size s{};
    glfwGetWindowSize(orva::window, &s.width, &s.height);
    return s;
}

} // namespace

TEST(StartupTest, FirstStartInAnEmptyFolderOpensACentredNinetyPercentWindow) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    orva::initialize();

    for (const char* folder : {"data", "data/screenshots", "data/images"}) {
        EXPECT_TRUE(dir.exists(folder)) << folder;
    }
    Json::Value written;
    ASSERT_TRUE(Json::Reader().parse(dir.read("data/config.json"), written));
    EXPECT_EQ(written["title"].asString(), "Untitled");
    // The computed size stays out of the file.
    EXPECT_EQ(written["resolution"]["x"].asInt(), 0);
    EXPECT_EQ(written["resolution"]["y"].asInt(), 0);
    EXPECT_EQ(orva::config.resolution.x, 1728);
    EXPECT_EQ(orva::config.resolution.y, 972);

    ASSERT_NE(orva::window, nullptr);
    EXPECT_EQ(glfwGetCurrentContext(), orva::window);
    EXPECT_EQ(orva::monitor, glfwGetPrimaryMonitor());
    EXPECT_EQ(glfwGetWindowMonitor(orva::window), nullptr);
    const Size size = windowSize();
    EXPECT_EQ(size.width, 1728);
    EXPECT_EQ(size.height, 972);
    int x = 0, y = 0;
    glfwGetWindowPos(orva::window, &x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 54);
    EXPECT_EQ(orva::title, "Untitled");
    EXPECT_EQ(windowTitle(orva::window), "Untitled");
    EXPECT_GE(glfwGetWindowAttrib(orva::window, GLFW_CONTEXT_VERSION_MAJOR), 3);
    EXPECT_EQ(glfwGetWindowAttrib(orva::window, GLFW_DECORATED), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowAttrib(orva::window, GLFW_RESIZABLE), GLFW_TRUE);

    EXPECT_EQ(glfwGetInputMode(orva::window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    double cursorX = 0.0, cursorY = 0.0;
    glfwGetCursorPos(orva::window, &cursorX, &cursorY);
    EXPECT_EQ(cursorX, 864.0);
    EXPECT_EQ(cursorY, 486.0);
    expectInputCallbacks(orva::window);

    EXPECT_NE(orva::freeTypeLibrary, nullptr);
    EXPECT_NE(glGetString(GL_VERSION), nullptr); // GLEW loaded the entry points
    EXPECT_TRUE(orva::hasFocus);
    EXPECT_FALSE(orva::hmdActive);
    EXPECT_EQ(orva::hmdSession, nullptr);

    const std::vector<std::string> info = log.texts(Log::Level::Info);
    ASSERT_FALSE(info.empty());
    EXPECT_TRUE(log.contains(Log::Level::Info, "Seeded RNG with: 0"));
    EXPECT_EQ(info.back(), "*** Orva Initialization ***");
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());

    orva::destruct();
}

TEST(StartupTest, DestructTakesEverythingDownBeforeItsLastMessage) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    orva::initialize();

    struct AtLastMessage {
        bool seen = false;
        bool windowGone = false;
        bool monitorGone = false;
        bool glfwTerminated = false;
        bool freeTypeReleased = false;
    } state;
    std::vector<std::string> texts;
    glfwSetErrorCallback(nullptr); // the probe below asks an uninitialised GLFW
    Log::setSink([&](Log::Level, const std::string& text) {
        texts.push_back(text);
        if (text == "*** Orva Destruction ***") {
            state.seen = true;
            state.windowGone = orva::window == nullptr;
            state.monitorGone = orva::monitor == nullptr;
            state.glfwTerminated =
                glfwGetPrimaryMonitor() == nullptr && glfwGetError(nullptr) == GLFW_NOT_INITIALIZED;
            state.freeTypeReleased = orva::freeTypeLibrary == nullptr;
        }
    });
    orva::destruct();

    ASSERT_TRUE(state.seen);
    EXPECT_TRUE(state.windowGone);
    EXPECT_TRUE(state.monitorGone);
    EXPECT_TRUE(state.glfwTerminated);
    EXPECT_TRUE(state.freeTypeReleased);
    EXPECT_EQ(texts.back(), "*** Orva Destruction ***");
}

TEST(StartupTest, ConfiguredStartsOpenTheWindowTheyDescribe) {
    XServerTurn turn;
    struct Case {
        const char* name;
        const char* config;
        Size size;
        bool fullscreen;
        int x, y; // windowed only
        const char* title;
        bool decorated, resizable;
        int monitorAfter;
    };
    const std::vector<Case> cases = {
        {"size and title", R"({"resolution": {"x": 800, "y": 600}, "title": "Tower"})", {800, 600}, false, 560,
         240, "Tower", true, true, 0},
        {"monitor past the last", R"({"monitor": 5})", {1728, 972}, false, 96, 54, "Untitled", true, true, 0},
        {"negative monitor", R"({"monitor": -3})", {1728, 972}, false, 96, 54, "Untitled", true, true, 0},
        {"bare, fixed, odd size",
         R"({"resolution": {"x": 641, "y": 481}, "windowDecorated": false, "windowResizable": false})",
         {641, 481}, false, 639, 299, "Untitled", false, false, 0},
        {"full screen takes the largest mode", R"({"fullscreen": true, "resolution": {"x": 1024, "y": 768}})",
         {1920, 1080}, true, 0, 0, "Untitled", true, true, 0},
        {"headset runtime finds no headset", R"({"useLibOVR": true, "resolution": {"x": 640, "y": 480}})",
         {640, 480}, false, 640, 300, "Untitled", true, true, 0},
    };
    // The cursor is then placed by start-up rather than centred by GLFW's capture.
    orva::cursorMode = GLFW_CURSOR_HIDDEN;
    // Every case starts the engine again in the same process.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        LogCapture log;
        dir.write("data/config.json", c.config);
        orva::initialize();
        ASSERT_NE(orva::window, nullptr);

        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        EXPECT_EQ(orva::config.monitor, c.monitorAfter);
        EXPECT_EQ(orva::monitor, monitors[c.monitorAfter]);
        EXPECT_EQ(glfwGetWindowMonitor(orva::window), c.fullscreen ? orva::monitor : nullptr);
        const Size size = windowSize();
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
        if (!c.fullscreen) {
            int x = 0, y = 0;
            glfwGetWindowPos(orva::window, &x, &y);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
        EXPECT_EQ(orva::title, c.title);
        EXPECT_EQ(windowTitle(orva::window), c.title);
        EXPECT_EQ(glfwGetWindowAttrib(orva::window, GLFW_DECORATED), c.decorated ? GLFW_TRUE : GLFW_FALSE);
        EXPECT_EQ(glfwGetWindowAttrib(orva::window, GLFW_RESIZABLE), c.resizable ? GLFW_TRUE : GLFW_FALSE);
        double cursorX = 0.0, cursorY = 0.0;
        glfwGetCursorPos(orva::window, &cursorX, &cursorY);
        EXPECT_EQ(cursorX, size.width / 2);
        EXPECT_EQ(cursorY, size.height / 2);
        EXPECT_FALSE(orva::hmdActive);
        if (orva::config.useLibOVR) {
            ASSERT_NE(orva::hmdSession, nullptr);
            EXPECT_EQ(*orva::hmdSession, nullptr);
            EXPECT_EQ(orva::hmdDescription.Type, 0);
        }

        orva::destruct();
        EXPECT_EQ(orva::window, nullptr);
        EXPECT_EQ(orva::monitor, nullptr);
        EXPECT_EQ(orva::freeTypeLibrary, nullptr);
        EXPECT_EQ(orva::hmdSession, nullptr);
        EXPECT_FALSE(orva::hmdActive);
    }
}

TEST(StartupTest, AWindowWithAZeroSideEndsTheProgramNamingTheKey) {
    // No turn is taken in the death tests: the child runs this body again while
    // the parent waits, and neither opens a window.
    // The settings refuse the size before GLFW sees it (BadSettingsTest has more).
    for (const char* config : {R"({"resolution": {"x": 0, "y": 600}})", R"({"resolution": {"x": 1280, "y": 0}})"}) {
        SCOPED_TRACE(config);
        ScratchDir dir;
        dir.write("data/config.json", config);
        EXPECT_EXIT(
            {
                Log::throwOnError = true;
                orva::initialize();
            },
            testing::ExitedWithCode(1), "error: Settings file \"data/config.json\": \"resolution\" is [0-9]+ x [0-9]+, but");
    }
}

TEST(StartupTest, GlfwThatCannotStartEndsWithStatusOne) {
    ScratchDir dir;
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            orva::initialize();
        },
        testing::ExitedWithCode(1), "DISPLAY environment variable is missing");
}

namespace {

// A window of another program, which takes the X server's focus from the
// game's as a player's other program would.
class OtherWindow {
public:
    OtherWindow() : display(XOpenDisplay(nullptr)) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~OtherWindow() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    void takeFocus() {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }

private:
    Display* display;
    Window window = 0;
};

// Lets GLFW handle the window's events until done holds, as the loop's polls
// would; bounded, for an event that never comes.
void pollUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        glfwWaitEventsTimeout(0.05);
    }
}

} // namespace

// The focus gate on the real window, the focus moved through an X server of
// the test's own.
class FocusGateTest : public testing::Test {
protected:
    PrivateXServer xServer;
    ScratchDir dir;
    LogCapture log;
    std::unique_ptr<OtherWindow> other;

    void SetUp() override {
        ASSERT_TRUE(xServer.started());
        orva::initialize();
        ASSERT_NE(orva::window, nullptr);
        other = std::make_unique<OtherWindow>();
        // Start-up's own focus events are behind us.
        pollUntil([] { return glfwGetWindowAttrib(orva::window, GLFW_FOCUSED) == GLFW_TRUE; });
        glfwPollEvents();
    }
    void TearDown() override {
        other.reset();
        orva::destruct();
    }

    void loseFocus() {
        other->takeFocus();
        pollUntil([] { return !orva::hasFocus; });
        ASSERT_FALSE(orva::hasFocus) << "the loss never came";
    }
    // The focus back by the keyboard (no click): the gate waits for a click.
    void gainFocus() {
        glfwFocusWindow(orva::window);
        pollUntil([] { return installedCallbacks(orva::window).mouseButton == orva::refocusClickCallback; });
        ASSERT_EQ(glfwGetWindowAttrib(orva::window, GLFW_FOCUSED), GLFW_TRUE);
    }

    void expectClosed() {
        EXPECT_FALSE(orva::hasFocus);
        EXPECT_FALSE(Mouse::getInstance().active);
        EXPECT_EQ(glfwGetInputMode(orva::window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        const Installed installed = installedCallbacks(orva::window);
        EXPECT_EQ(installed.key, nullptr);
        EXPECT_EQ(installed.cursorPosition, nullptr);
        EXPECT_EQ(installed.scroll, nullptr);
        EXPECT_EQ(installed.focus, orva::focusCallback);
    }
};

TEST_F(FocusGateTest, LosingFocusStopsInputAndForgetsWhatWasHeld) {
    orva::keyCallback(orva::window, GLFW_KEY_A, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
    orva::keyCallback(orva::window, GLFW_KEY_D, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
    orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    orva::scrollCallback(orva::window, 0.0, 1.0);

    loseFocus();

    expectClosed();
    EXPECT_EQ(installedCallbacks(orva::window).mouseButton, nullptr);
    const Keyboard& keyboard = Keyboard::getInstance();
    EXPECT_FALSE(keyboard.keyDown(GLFW_KEY_A));
    EXPECT_FALSE(keyboard.keyDown(GLFW_KEY_D));
    EXPECT_TRUE(keyboard.pressedKeys.empty());
    EXPECT_FALSE(keyboard.shift);
    const Mouse& mouse = Mouse::getInstance();
    EXPECT_TRUE(mouse.heldButtons.empty());
    EXPECT_TRUE(mouse.pressedButtons.empty());
    EXPECT_EQ(mouse.scrollDelta, 0.0);

    // Focus coming back by the keyboard alone leaves the gate closed.
    gainFocus();
    expectClosed();
    EXPECT_EQ(installedCallbacks(orva::window).mouseButton, orva::refocusClickCallback);
}

TEST_F(FocusGateTest, OnlyAClickInsideTheWindowReopensTheGate) {
    const Size size = windowSize();
    const double w = size.width;
    const double h = size.height;
    struct Case {
        double x, y; // from the top left, as GLFW reports the cursor
        int button;
        int action;
        bool reopens;
    };
    const std::vector<Case> cases = {
        {-1, 10, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, false},
        {10, -1, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, false},
        {w + 1, 10, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, false},
        {10, h + 1, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, false},
        {0, 0, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, true},
        {w, h, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, true},
        {w, 0, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, true},
        {w / 2, h / 2, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("click at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        loseFocus();
        gainFocus();
        glfwSetCursorPos(orva::window, c.x, c.y);
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(orva::window, &x, &y);
        ASSERT_EQ(x, c.x);
        ASSERT_EQ(y, c.y);

        // Called as GLFW would, through what is installed.
        const GLFWmousebuttonfun installed = installedCallbacks(orva::window).mouseButton;
        ASSERT_EQ(installed, orva::refocusClickCallback);
        installed(orva::window, c.button, c.action, 0);

        const Mouse& mouse = Mouse::getInstance();
        EXPECT_TRUE(mouse.heldButtons.empty()); // the opening click is not input
        EXPECT_TRUE(mouse.pressedButtons.empty());
        EXPECT_TRUE(mouse.releasedButtons.empty());
        if (c.reopens) {
            EXPECT_TRUE(orva::hasFocus);
            EXPECT_TRUE(mouse.active);
            EXPECT_EQ(glfwGetInputMode(orva::window, GLFW_CURSOR), orva::cursorMode);
            expectInputCallbacks(orva::window);
        } else {
            expectClosed();
            EXPECT_EQ(installedCallbacks(orva::window).mouseButton, orva::refocusClickCallback);
        }
    }
}

// The click that reopens the gate is not input, its release included; nor is
// the release of a key that went down in another window. What goes down
// after the gate opened comes up as usual.
TEST_F(FocusGateTest, ReleasesWhosePressTheGameNeverSawAreNoInput) {
    loseFocus();
    gainFocus();
    glfwSetCursorPos(orva::window, 10.0, 10.0);
    installedCallbacks(orva::window).mouseButton(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ASSERT_TRUE(orva::hasFocus);

    const Installed installed = installedCallbacks(orva::window);
    installed.mouseButton(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    installed.key(orva::window, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
    const Mouse& mouse = Mouse::getInstance();
    const Keyboard& keyboard = Keyboard::getInstance();
    EXPECT_FALSE(mouse.leftJustReleased());
    EXPECT_FALSE(keyboard.keyJustReleased(GLFW_KEY_ENTER));

    installed.mouseButton(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    installed.key(orva::window, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
    Step step;
    Mouse::getInstance().update(&step);
    Keyboard::getInstance().update(&step);
    installed.mouseButton(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    installed.key(orva::window, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(mouse.leftJustReleased());
    EXPECT_TRUE(keyboard.keyJustReleased(GLFW_KEY_ENTER));
}

// The pointer's moves go unread while the gate is closed; the click that
// reopens it puts the Mouse where the pointer is, in every cursor mode. The
// click after it acts there, and the moves after it go on from there: a
// captured cursor's position is not thrown off by where its raw position was
// left before the pause.
TEST_F(FocusGateTest, AfterAPauseTheMouseIsWhereTheResumingClickWas) {
    const Size size = windowSize();
    const double w = size.width;
    const double h = size.height;
    struct Case {
        const char* name;
        int mode;
        // Reported as GLFW reports them (y from the top) before the pause.
        std::vector<std::pair<double, double>> hover;
        // Where the pointer goes while the gate is closed, y from the top.
        int pointerX, pointerY;
    };
    const std::vector<Case> cases = {
        {"hidden cursor (the game's), hover right, pointer left", GLFW_CURSOR_HIDDEN, {{w - 20, h / 2}}, 100, 200},
        {"captured cursor, hover right, pointer left", GLFW_CURSOR_DISABLED, {{w - 20, h / 2}}, 100, 200},
        // The raw position left far beyond the window's edge.
        {"captured cursor held at the right edge", GLFW_CURSOR_DISABLED, {{w - 20, h / 2}, {w + 300, h / 2}},
         static_cast<int>(w) - 40, 30},
        {"hidden cursor, pointer back where it hovered", GLFW_CURSOR_HIDDEN, {{150, 120}}, 150, 120},
        {"visible cursor, hover bottom left, pointer top right", GLFW_CURSOR_NORMAL, {{10, h - 10}},
         static_cast<int>(w) - 30, 20},
    };
    Mouse& mouse = Mouse::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orva::cursorMode = c.mode;
        glfwSetInputMode(orva::window, GLFW_CURSOR, c.mode);
        for (const auto& at : c.hover) {
            orva::cursorPositionCallback(orva::window, at.first, at.second);
        }

        loseFocus();
        const double pausedX = mouse.mouseX;
        const double pausedY = mouse.mouseY;
        movePointerTo(orva::window, c.pointerX, c.pointerY);
        gainFocus();
        EXPECT_EQ(mouse.mouseX, pausedX) << "moves while closed are not read";
        EXPECT_EQ(mouse.mouseY, pausedY);

        // The resuming click: both halves, as the X server sends a quick one.
        sendClick(orva::window, c.pointerX, c.pointerY);
        pollUntil([] { return orva::hasFocus; });
        ASSERT_TRUE(orva::hasFocus);
        glfwPollEvents();
        EXPECT_EQ(mouse.mouseX, c.pointerX);
        EXPECT_EQ(mouse.mouseY, h - c.pointerY);
        EXPECT_EQ(mouse.rawX, c.pointerX);
        EXPECT_EQ(mouse.rawY, h - c.pointerY);
        // GLFW's own idea of the cursor agrees, a captured one's included.
        double cursorX = 0.0, cursorY = 0.0;
        glfwGetCursorPos(orva::window, &cursorX, &cursorY);
        EXPECT_EQ(cursorX, mouse.rawX);
        EXPECT_EQ(h - cursorY, mouse.rawY);
        EXPECT_TRUE(mouse.heldButtons.empty()) << "the resuming click is no input";
        EXPECT_TRUE(mouse.pressedButtons.empty());
        EXPECT_TRUE(mouse.pendingReleasedButtons.empty());
        Step step;
        mouse.update(&step);
        EXPECT_TRUE(mouse.releasedButtons.empty());

        // The next click, without a move, is input where the pointer is.
        sendClick(orva::window, c.pointerX, c.pointerY);
        pollUntil([&] { return mouse.pendingReleasedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0; });
        EXPECT_TRUE(mouse.leftJustPressed());
        EXPECT_EQ(mouse.mouseX, c.pointerX);
        EXPECT_EQ(mouse.mouseY, h - c.pointerY);
        mouse.update(&step);
        mouse.update(&step);

        // A move of the hand goes on from there.
        movePointerBy(7, 3);
        pollUntil([&] { return mouse.rawX != c.pointerX; });
        EXPECT_EQ(mouse.mouseX, c.pointerX + 7);
        EXPECT_EQ(mouse.mouseY, h - c.pointerY - 3);
    }
    orva::cursorMode = GLFW_CURSOR_DISABLED;
}

TEST_F(FocusGateTest, FocusGainedWhileOpenKeepsTheInputCallbacks) {
    orva::focusCallback(orva::window, GLFW_TRUE);
    EXPECT_TRUE(orva::hasFocus);
    expectInputCallbacks(orva::window);
    orva::mouseButtonCallback(orva::window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_TRUE(Mouse::getInstance().leftJustPressed());
}

namespace {

std::vector<int> focusReports;

// Notes what GLFW reports before the gate hears it.
void reportingFocusCallback(GLFWwindow* window, int focused) {
    focusReports.push_back(focused);
    orva::focusCallback(window, focused);
}

} // namespace

// With no window manager, the X server's focus follows the pointer until a
// window takes it. The game's window opens under the pointer and takes it,
// which X reports as a loss and then a gain: the window has the focus all
// along, so the gate stays open and the very first click counts.
TEST(FocusAtStartTest, AWindowOpenedWithTheFocusHasTheGateOpenAndItsFirstClickCounts) {
    PrivateXServer xServer;
    ASSERT_TRUE(xServer.started());
    ScratchDir dir;
    LogCapture log;
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window root = DefaultRootWindow(display);
        const int screen = DefaultScreen(display);
        // Where a fresh X server has them: focus on the pointer, the pointer in
        // the middle of the screen, where the window opens.
        XWarpPointer(display, None, root, 0, 0, 0, 0, DisplayWidth(display, screen) / 2,
                     DisplayHeight(display, screen) / 2);
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }
    orva::initialize();
    ASSERT_NE(orva::window, nullptr);
    focusReports.clear();
    glfwSetWindowFocusCallback(orva::window, reportingFocusCallback);
    // The loop's first polls hand the start's focus events over.
    pollUntil([] { return focusReports.size() >= 2; });
    EXPECT_EQ(focusReports, (std::vector<int>{GLFW_FALSE, GLFW_TRUE})) << "the hand-over as X reports it";
    glfwSetWindowFocusCallback(orva::window, orva::focusCallback);

    EXPECT_EQ(glfwGetWindowAttrib(orva::window, GLFW_FOCUSED), GLFW_TRUE);
    EXPECT_TRUE(orva::hasFocus);
    EXPECT_TRUE(Mouse::getInstance().active);
    expectInputCallbacks(orva::window);

    Mouse& mouse = Mouse::getInstance();
    sendClick(orva::window, 100, 100);
    // Both halves of the click, in one poll or two: no update comes between.
    pollUntil([&] { return mouse.pendingReleasedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0; });
    EXPECT_TRUE(mouse.leftJustPressed()) << "the first click is the game's";
    Step step;
    mouse.update(&step);
    EXPECT_TRUE(mouse.leftJustReleased());

    orva::destruct();
}
