// The window's size against the game's smallest window, on X servers of the
// tests' own: no window manager keeps a size hint there, as on a bare X
// session, and the screen is as small as a test needs.

#include "JsonText.h"
#include "LogCapture.h"
#include "PrivateXServer.h"
#include "ScratchDir.h"
#include "X11Window.h"

#include "app/Engine.h"
#include "core/Configuration.h"
#include "core/Log.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Extent = std::pair<int, int>;

// Every message of a level that speaks of the window's size.
std::vector<std::string> sizeMessages(const LogCapture& log) {
    std::vector<std::string> found;
    for (const LogCapture::Entry& entry : log.entries()) {
        if (entry.text.find("window") != std::string::npos || entry.text.find("resolution") != std::string::npos) {
            found.push_back(entry.text);
        }
    }
    return found;
}

} // namespace

// With the default size on a monitor smaller than the game's smallest window,
// the window is as large as the monitor allows, and one message says so
// without blaming a settings file the player never touched. Made smaller, it
// comes back to that size, not to the game's smallest.
TEST(WindowSizeTest, TheDefaultOnASmallMonitorIsOneMessageNamingNoSettings) {
    PrivateXServer xServer("700x500x24");
    ASSERT_TRUE(xServer.started());
    ScratchDir dir;
    LogCapture log;
    orva::minimumWindowSize = {640, 512};
    orva::initialize();
    ASSERT_NE(orva::window, nullptr);

    EXPECT_EQ(windowSizeInGlfw(orva::window), Extent(640, 500));
    EXPECT_EQ(sizeMessages(log), std::vector<std::string>{
                                     "The default window, 90 % of the primary monitor (630 x 450), is smaller than the "
                                     "game's smallest window (640 x 512), which the monitor (700 x 500) cannot show "
                                     "whole; the window opens at 640 x 500."});
    EXPECT_EQ(log.texts(Log::Level::Warning).size(), 1u);
    const Json::Value written = parseJson(dir.read("data/config.json"));
    EXPECT_EQ(written["resolution"]["x"].asInt(), 0) << "the settings keep the default";
    resizeWindow(orva::window, 400, 300);
    waitForWindowSize(orva::window, {640, 500});
    EXPECT_EQ(windowSizeOnServer(orva::window), Extent(640, 500));
    orva::destruct();
}

// A window made smaller than the game's smallest, on either side, goes back
// to it on that side; a larger one stays. Without a bound any size stays.
TEST(WindowSizeTest, AWindowMadeSmallerThanTheSmallestIsPutBack) {
    PrivateXServer xServer;
    ASSERT_TRUE(xServer.started());
    ScratchDir dir;
    LogCapture log;
    dir.write("data/config.json", R"({"resolution": {"x": 800, "y": 600}})");
    const struct {
        Extent minimum;
        std::vector<std::pair<Extent, Extent>> resizedToAndKept;
    } windows[] = {
        {{640, 512},
         {{{400, 300}, {640, 512}}, {{700, 300}, {700, 512}}, {{500, 600}, {640, 600}}, {{900, 700}, {900, 700}}}},
        {{0, 0}, {{{400, 300}, {400, 300}}}},
    };
    for (const auto& w : windows) {
        orva::minimumWindowSize = {w.minimum.first, w.minimum.second};
        orva::initialize();
        ASSERT_NE(orva::window, nullptr);
        waitForWindowSize(orva::window, {800, 600});
        for (const auto& [resizedTo, kept] : w.resizedToAndKept) {
            SCOPED_TRACE(std::to_string(resizedTo.first) + " x " + std::to_string(resizedTo.second) +
                         (w.minimum.first > 0 ? "" : ", no bound"));
            resizeWindow(orva::window, resizedTo.first, resizedTo.second);
            waitForWindowSize(orva::window, kept);
            // Nothing follows that would move it again.
            glfwWaitEventsTimeout(0.1);
            glfwPollEvents();
            EXPECT_EQ(windowSizeInGlfw(orva::window), kept);
            EXPECT_EQ(windowSizeOnServer(orva::window), kept);
        }
        orva::destruct();
    }
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
}
