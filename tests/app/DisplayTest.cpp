/*
 * Tests the display helpers in orva: sizing the default window from the primary monitor's mode,
 * choosing the window size and the one message that explains it, picking a full-screen mode,
 * clamping the monitor index, centring a window, and planning the window when a headset is
 * present. Most tests keep a vector of cases, loop over them and use SCOPED_TRACE so that a
 * failure names its case. A LogCapture made inside each case or block reads back the log entries
 * that the calls produced, so the tests can check each message's text and level.
 */
#include "LogCapture.h"

#include "app/Display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using orva::WindowPlan;
using orva::WindowPosition;
using Resolution = orva::Configuration::Resolution;

namespace {

// The cases vary only width and height. Colour depth and refresh rate are filled in so that no
// field of the returned mode is left at zero by accident.
GLFWvidmode mode(int width, int height) {
    GLFWvidmode m{};
    m.width = width;
    m.height = height;
    m.redBits = m.greenBits = m.blueBits = 8;
    m.refreshRate = 60;
    return m;
}

// The tests treat 0 x 0 as an unset resolution. A single zero side, as in 0 x 600, is kept exactly
// as given.
Resolution resolution(int x, int y) {
    Resolution r;
    r.x = x;
    r.y = y;
    return r;
}

} // namespace

// Each side of an unset resolution becomes 90 % of the mode, cut to an integer: 1920 x 0.9 = 1728
// and 1080 x 0.9 = 972. A 1 x 1 mode gives 0.9 x 0.9, which truncates to 0 x 0. Any resolution
// that has a non-zero side is returned unchanged.
TEST(DisplayTest, OnlyAnUnsetResolutionBecomesNinetyPercentOfTheMode) {
    struct Case {
        Resolution configured;
        GLFWvidmode mode;
        Resolution expected;
    };
    const std::vector<Case> cases = {
        {resolution(0, 0), mode(1920, 1080), resolution(1728, 972)},
        {resolution(0, 0), mode(1366, 768), resolution(1229, 691)}, // 1229.4 x 691.2, truncated
        {resolution(0, 0), mode(1, 1), resolution(0, 0)},
        {resolution(0, 600), mode(1920, 1080), resolution(0, 600)},
        {resolution(1280, 0), mode(1920, 1080), resolution(1280, 0)},
        {resolution(800, 600), mode(1920, 1080), resolution(800, 600)},
    };
    for (const Case& c : cases) {
        // The trace label reads like "0x0 on 1920x1080", so a failing row can be found in the
        // table.
        SCOPED_TRACE(std::to_string(c.configured.x) + "x" + std::to_string(c.configured.y) + " on " +
                     std::to_string(c.mode.width) + "x" + std::to_string(c.mode.height));
        // The mode is passed by address here because the null case is tested on its own below.
        const Resolution r = orva::defaultResolution(c.configured, &c.mode);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
    }
}

// GLFW answers null when it cannot tell a monitor's mode: a clear message
// instead of a read through null; only a size that needs the mode is an error.
TEST(DisplayTest, AMonitorWithoutAModeIsReported) {
    {
        // Each block has its own capture, so the error from sizing and the warning from centring
        // are checked apart.
        LogCapture log;
        const Resolution unset = orva::defaultResolution(resolution(0, 0), nullptr);
        EXPECT_EQ(unset.x, 0);
        EXPECT_EQ(unset.y, 0);
        const Resolution set = orva::defaultResolution(resolution(800, 600), nullptr);
        EXPECT_EQ(set.x, 800);
        EXPECT_EQ(set.y, 600);
        // Two calls ran with a null mode, yet only one error is expected: the unset 0 x 0 needs
        // the mode, while 800 x 600 comes back as given and logs nothing.
        EXPECT_EQ(log.texts(Log::Level::Error),
                  std::vector<std::string>{"The primary monitor reports no video mode to size the window from."});
        EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
    }
    {
        LogCapture log;
        // Centring without a mode returns an empty optional and logs a warning rather than an
        // error.
        EXPECT_FALSE(orva::centredPosition(0, 0, nullptr, 800, 600).has_value());
        EXPECT_EQ(log.texts(Log::Level::Warning),
                  std::vector<std::string>{"The monitor reports no video mode: the window is not centred."});
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    }
}

// Worked out in one place: the default, the game's smallest window, the
// monitor and full screen's mode each play their part, the size given is the
// one the window opens at, and one message at most says what came of it. Only
// a size the player set is blamed on the settings file. What the window is
// then held to when made smaller comes of that size.
TEST(DisplayTest, TheWindowSizeIsWorkedOutOnceWithAtMostOneMessage) {
    // This is the prefix of messages that blame the settings file. Its path must match the
    // "data/config.json" passed to chooseWindowSize below. Messages about the default size do not
    // carry it.
    const std::string named = "Settings file \"data/config.json\": \"resolution\" ";
    const GLFWvidmode fullHd = mode(1920, 1080);
    const GLFWvidmode hd = mode(1280, 720);
    const GLFWvidmode small = mode(700, 500);
    const GLFWvidmode justLarger = mode(700, 560);
    const GLFWvidmode narrow = mode(600, 700);
    const GLFWvidmode tiny = mode(600, 480);
    const GLFWvidmode upright = mode(600, 1080);
    const GLFWvidmode strip = mode(1920, 480);
    // The game's smallest window. The "no bound" case passes 0 x 0 as the minimum instead of this.
    const Resolution smallest = resolution(640, 512);
    struct Case {
        const char* name;
        Resolution configured;
        bool fullscreen;
        // primary is the mode that the 90 % default comes from. monitor is the current mode that a
        // window must fit in. modes is the list that full screen picks from. Either pointer may be
        // null.
        const GLFWvidmode* primary;
        const GLFWvidmode* monitor; // the monitor's current mode
        std::vector<GLFWvidmode> modes; // all the monitor lists
        Resolution minimum;
        Resolution size;
        Resolution held; // what a window made smaller comes back to
        Log::Level level;
        std::string message; // empty: none at all
    };
    // A worked case, the small monitor at 700 x 500: 90 % gives 630 x 450, which is raised to the
    // smallest window, 640 x 512, then cut to the monitor's height, giving 640 x 500. On the
    // narrow monitor, 540 x 630 is raised to 640 x 630, and its width is then cut to 600. In full
    // screen, the size opened at is the chosen mode's own size, whatever was configured.
    const std::vector<Case> cases = {
        {"default", resolution(0, 0), false, &fullHd, &fullHd, {fullHd}, smallest, resolution(1728, 972),
         smallest, Log::Level::Info, ""},
        {"default on a monitor too small for the game", resolution(0, 0), false, &small, &small, {small}, smallest,
         resolution(640, 500), resolution(640, 500), Log::Level::Warning,
         "The default window, 90 % of the primary monitor (630 x 450), is smaller than the game's smallest window "
         "(640 x 512), which the monitor (700 x 500) cannot show whole; the window opens at 640 x 500."},
        // A window dragged to 400 x 300 comes back at 600 x 512: as wide as the monitor, not 640.
        {"default on a monitor narrower than the smallest", resolution(0, 0), false, &narrow, &narrow, {narrow},
         smallest, resolution(600, 630), resolution(600, 512), Log::Level::Warning,
         "The default window, 90 % of the primary monitor (540 x 630), is smaller than the game's smallest window "
         "(640 x 512), which the monitor (600 x 700) cannot show whole; the window opens at 600 x 630."},
        {"default raised to the game's smallest", resolution(0, 0), false, &justLarger, &justLarger, {justLarger},
         smallest, resolution(640, 512), smallest, Log::Level::Info,
         "The default window, 90 % of the primary monitor (630 x 504), is smaller than the game's smallest window "
         "(640 x 512); the window opens at 640 x 512."},
        {"default on a smaller second monitor", resolution(0, 0), false, &fullHd, &hd, {hd}, smallest,
         resolution(1280, 720), smallest, Log::Level::Info,
         "The default window, 90 % of the primary monitor (1728 x 972), is larger than the monitor (1280 x 720); "
         "it is cut to 1280 x 720."},
        {"set below the smallest", resolution(640, 400), false, &fullHd, &fullHd, {fullHd}, smallest,
         resolution(640, 512), smallest, Log::Level::Warning,
         named + "640 x 400 is smaller than the game's smallest window (640 x 512); the window opens at 640 x 512."},
        {"set below it on one side", resolution(300, 900), false, &fullHd, &fullHd, {fullHd}, smallest,
         resolution(640, 900), smallest, Log::Level::Warning,
         named + "300 x 900 is smaller than the game's smallest window (640 x 512); the window opens at 640 x 900."},
        {"set larger than the monitor", resolution(1281, 720), false, &hd, &hd, {hd}, smallest,
         resolution(1280, 720), smallest, Log::Level::Warning,
         named + "1281 x 720 is larger than the monitor (1280 x 720); it is cut to 1280 x 720."},
        {"a window is cut to the current mode, not the largest", resolution(1920, 1080), false, &hd, &hd,
         {hd, fullHd}, smallest, resolution(1280, 720), smallest, Log::Level::Warning,
         named + "1920 x 1080 is larger than the monitor (1280 x 720); it is cut to 1280 x 720."},
        {"set below and beyond", resolution(300, 5000), false, &hd, &hd, {hd}, smallest, resolution(640, 720),
         smallest, Log::Level::Warning,
         named + "300 x 5000 is smaller than the game's smallest window (640 x 512) and larger than the monitor "
                 "(1280 x 720); the window opens at 640 x 720."},
        {"set below the smallest on a small monitor", resolution(640, 400), false, &small, &small, {small},
         smallest, resolution(640, 500), resolution(640, 500), Log::Level::Warning,
         named + "640 x 400 is smaller than the game's smallest window (640 x 512), which the monitor (700 x 500) "
                 "cannot show whole; the window opens at 640 x 500."},
        {"full screen opens in the largest mode, not the current one", resolution(1920, 1080), true, &hd, &hd,
         {hd, fullHd}, smallest, resolution(1920, 1080), smallest, Log::Level::Info, ""},
        {"full screen is cut to the largest mode", resolution(2560, 1440), true, &hd, &hd, {hd, fullHd}, smallest,
         resolution(1920, 1080), smallest, Log::Level::Warning,
         named + "2560 x 1440 is larger than the monitor's largest mode; full screen opens in it, at 1920 x 1080."},
        {"full screen beyond the largest mode on one side", resolution(1600, 1200), true, &hd, &hd, {hd, fullHd},
         smallest, resolution(1920, 1080), smallest, Log::Level::Warning,
         named + "1600 x 1200 is larger than the monitor's largest mode; full screen opens in it, at 1920 x 1080."},
        {"full screen is never raised past its mode", resolution(5000, 5000), true, &hd, &hd, {hd}, smallest,
         resolution(1280, 720), smallest, Log::Level::Warning,
         named + "5000 x 5000 is larger than the monitor's largest mode; full screen opens in it, at 1280 x 720."},
        {"full screen opens in its mode, not at a smaller size", resolution(300, 200), true, &hd, &hd,
         {fullHd, hd}, smallest, resolution(1920, 1080), smallest, Log::Level::Info, ""},
        {"full screen by default", resolution(0, 0), true, &hd, &hd, {hd, fullHd}, smallest,
         resolution(1920, 1080), smallest, Log::Level::Info, ""},
        {"full screen needs no primary mode", resolution(0, 0), true, nullptr, &hd, {hd, fullHd}, smallest,
         resolution(1920, 1080), smallest, Log::Level::Info, ""},
        {"full screen on a monitor that lists no mode takes the current one", resolution(1920, 1080), true, &hd,
         &hd, {}, smallest, resolution(1280, 720), smallest, Log::Level::Warning,
         named + "1920 x 1080 is larger than the monitor's largest mode; full screen opens in it, at 1280 x 720."},
        {"full screen by default on a monitor too small for the game", resolution(0, 0), true, &tiny, &tiny,
         {tiny}, smallest, resolution(600, 480), resolution(600, 480), Log::Level::Warning,
         "Full screen opens in the monitor's largest mode, at 600 x 480, which is smaller than the game's smallest "
         "window (640 x 512)."},
        {"full screen on a monitor too narrow for the game", resolution(0, 0), true, &upright, &upright,
         {upright}, smallest, resolution(600, 1080), resolution(600, 512), Log::Level::Warning,
         "Full screen opens in the monitor's largest mode, at 600 x 1080, which is smaller than the game's "
         "smallest window (640 x 512)."},
        {"full screen on a monitor too low for the game", resolution(0, 0), true, &strip, &strip, {strip},
         smallest, resolution(1920, 480), resolution(640, 480), Log::Level::Warning,
         "Full screen opens in the monitor's largest mode, at 1920 x 480, which is smaller than the game's "
         "smallest window (640 x 512)."},
        {"full screen set beyond a monitor too small for the game", resolution(640, 512), true, &tiny, &tiny,
         {tiny}, smallest, resolution(600, 480), resolution(600, 480), Log::Level::Warning,
         named + "640 x 512 is larger than the monitor's largest mode; full screen opens in it, at 600 x 480, "
                 "which is smaller than the game's smallest window (640 x 512)."},
        {"full screen without any mode keeps the size", resolution(5000, 5000), true, &hd, nullptr, {}, smallest,
         resolution(5000, 5000), smallest, Log::Level::Info, ""},
        {"set and fitting", resolution(640, 512), false, &hd, &hd, {hd}, smallest, resolution(640, 512), smallest,
         Log::Level::Info, ""},
        {"set to the whole monitor", resolution(1280, 720), false, &hd, &hd, {hd}, smallest, resolution(1280, 720),
         smallest, Log::Level::Info, ""},
        {"no bound", resolution(200, 100), false, &hd, &hd, {hd}, resolution(0, 0), resolution(200, 100),
         resolution(0, 0), Log::Level::Info, ""},
        {"a monitor without a mode cuts nothing", resolution(5000, 5000), false, &hd, nullptr, {}, smallest,
         resolution(5000, 5000), smallest, Log::Level::Info, ""},
        {"no mode to size the default by", resolution(0, 0), false, nullptr, nullptr, {}, smallest,
         resolution(0, 0), resolution(0, 0), Log::Level::Error,
         "The primary monitor reports no video mode to size the window from."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the message count covers only that case's call.
        LogCapture log;
        // The mode list goes in as a pointer and an int count. An empty vector gives a count of 0.
        const Resolution size =
            orva::chooseWindowSize(c.configured, c.fullscreen, c.primary, c.monitor, c.modes.data(),
                                   static_cast<int>(c.modes.size()), c.minimum, "data/config.json");
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
        std::vector<std::string> all;
        // Every entry is gathered whatever its level, so a stray extra message at any level fails
        // the comparison.
        for (const LogCapture::Entry& entry : log.entries()) {
            all.push_back(entry.text);
        }
        // An empty expected message means no entry at all, not one empty entry.
        EXPECT_EQ(all, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        if (!c.message.empty()) {
            // Cases that expect a message must also log it at the expected level. Cases with no
            // message skip this check.
            EXPECT_EQ(log.texts(c.level).size(), 1u);
        }
        // In the cases, each side held equals the smaller of the minimum and the opened size on
        // that side. For example, minimum 640 x 512 with size 600 x 630 gives 600 x 512, and with
        // size 1920 x 480 gives 640 x 480.
        const Resolution held = orva::smallestWindowFor(c.minimum, size);
        EXPECT_EQ(held.x, c.held.x);
        EXPECT_EQ(held.y, c.held.y);
    }
}

// The mode with the largest width plus height wins, and the requested size does not move the
// choice. In the tie case, 1280 + 720 and 1000 + 1000 both sum to 2000, more than 640 + 480 =
// 1120, so the earlier one, index 1, is taken.
TEST(DisplayTest, FullScreenTakesTheFirstLargestMode) {
    struct Case {
        const char* name;
        std::vector<GLFWvidmode> modes;
        int width, height;
        int expectedIndex; // -1: no mode
    };
    const std::vector<Case> cases = {
        {"largest, not nearest", {mode(800, 600), mode(1024, 768), mode(1920, 1080)}, 1024, 768, 2},
        {"largest listed first", {mode(1920, 1080), mode(800, 600)}, 800, 600, 0},
        {"configured above every mode", {mode(800, 600), mode(1920, 1080)}, 3840, 2160, 1},
        {"equal sums: first wins", {mode(640, 480), mode(1280, 720), mode(1000, 1000)}, 800, 600, 1},
        {"single mode", {mode(1024, 768)}, 0, 0, 0},
        {"no modes", {}, 1024, 768, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GLFWvidmode* chosen =
            orva::chooseFullscreenMode(c.modes.data(), static_cast<int>(c.modes.size()), c.width, c.height);
        if (c.expectedIndex < 0) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            // The result is compared as a pointer into the array that was passed in, so the test
            // checks which element was chosen, not only its size.
            EXPECT_EQ(chosen, c.modes.data() + c.expectedIndex);
        }
    }
}

// An index at or past the count becomes count - 1, so 5 of 2 gives 1 and 3 of 1 gives 0. A
// negative index becomes 0.
TEST(DisplayTest, MonitorIndexStaysWithinTheMonitorsPresent) {
    struct Case {
        int index, count, expected;
    };
    const std::vector<Case> cases = {
        {5, 2, 1}, {1, 2, 1}, {0, 2, 0}, {2, 3, 2}, {0, 1, 0}, {3, 1, 0}, {-3, 2, 0}, {-1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("monitor " + std::to_string(c.index) + " of " + std::to_string(c.count));
        EXPECT_EQ(orva::clampMonitorIndex(c.index, c.count), c.expected);
    }
}

// The position is the monitor's origin plus half the spare room on each side, using C++ integer
// division, which truncates toward zero. For 1229 x 691 on 1920 x 1080, the spare room is 691 and
// 389, giving 345 and 194. On the second monitor, 1920 + (1366 - 800) / 2 = 2203.
TEST(DisplayTest, CentringHalvesTheSpareRoomTowardZero) {
    struct Case {
        int monitorX, monitorY;
        GLFWvidmode mode;
        int width, height;
        WindowPosition expected;
    };
    const std::vector<Case> cases = {
        {0, 0, mode(1920, 1080), 1728, 972, {96, 54}},
        {0, 0, mode(1920, 1080), 1229, 691, {345, 194}},   // odd spare room
        {1920, 0, mode(1366, 768), 800, 600, {2203, 84}},  // second monitor to the right
        {0, -1080, mode(1920, 1080), 1920, 1080, {0, -1080}},
        {0, 0, mode(800, 600), 1001, 601, {-100, 0}},       // larger than the mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.monitorX) + "," + std::to_string(c.monitorY));
        const std::optional<WindowPosition> p =
            orva::centredPosition(c.monitorX, c.monitorY, &c.mode, c.width, c.height);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->x, c.expected.x);
        EXPECT_EQ(p->y, c.expected.y);
    }
}

// When a headset is given, its size replaces the configured 1024 x 768 and the window stays
// windowed even if full screen was asked for. Without a headset, the configured size and the
// full-screen flag pass through unchanged.
TEST(DisplayTest, WindowPlanFollowsHeadsetThenTheChosenSize) {
    // Width 2160 and height 1200, chosen to differ from the configured size so that the test can
    // tell which one the plan used.
    const ovrSizei headset{2160, 1200};
    struct Case {
        const char* name;
        bool fullscreen;
        const ovrSizei* headset;
        WindowPlan expected;
    };
    const std::vector<Case> cases = {
        {"windowed", false, nullptr, {1024, 768, false}},
        {"full screen", true, nullptr, {1024, 768, true}},
        {"headset, windowed", false, &headset, {2160, 1200, false}},
        {"headset wins over full screen", true, &headset, {2160, 1200, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlan plan = orva::planWindow(resolution(1024, 768), c.fullscreen, c.headset);
        EXPECT_EQ(plan.width, c.expected.width);
        EXPECT_EQ(plan.height, c.expected.height);
        EXPECT_EQ(plan.fullscreen, c.expected.fullscreen);
    }
}
