#pragma once

#include "core/Configuration.h"
#include "app/HeadsetRuntime.h"

#include <GLFW/glfw3.h>
#include <optional>
#include <string>

// The monitor and video-mode rules of window creation, apart from GLFW so
// they can be checked on any list of monitors and modes.
namespace orva {

struct WindowPosition {
    int x;
    int y;
};

struct WindowPlan {
    int width;
    int height;
    bool fullscreen;
};

// An unset (0 x 0) resolution becomes 90 % of the video mode, each side
// truncated; any other, even one with a single zero, is kept. Without a mode
// (GLFW could not tell it) an unset resolution stays unset, with an error.
Configuration::Resolution defaultResolution(const Configuration::Resolution& configured, const GLFWvidmode* mode);

// The size the window opens at, worked out in this one place from the
// configured resolution. Full screen takes the monitor's full-screen mode
// (chooseFullscreenMode over its modes, or its current mode, monitorMode, when
// it lists none), whatever size is asked for. A window's unset resolution
// (0 x 0) is 90 % of the primary monitor's mode (primaryMode); it is raised to
// the game's smallest (a side of minimum that is 0 sets no bound) and cut to
// the monitor's current mode (a window the monitor cannot show is of no use,
// and X refuses the largest outright). At most one message says what became
// of the size and why, and gives the size the window opens at: a warning
// naming the settings file (settingsPath) and the key when the player's own
// size was changed; for a size the player did not set, a warning when the
// monitor cannot show the game's smallest window and otherwise an info
// message when it was changed.
Configuration::Resolution chooseWindowSize(const Configuration::Resolution& configured, bool fullscreen,
                                           const GLFWvidmode* primaryMode, const GLFWvidmode* monitorMode,
                                           const GLFWvidmode* modes, int modeCount,
                                           const Configuration::Resolution& minimum,
                                           const std::string& settingsPath);

// What a window of the given size is held to when made smaller: the game's
// smallest within that size, which the monitor may have cut; a side of 0
// holds nothing.
Configuration::Resolution smallestWindowFor(const Configuration::Resolution& minimum,
                                            const Configuration::Resolution& size);

// The first mode with the smallest signed (width + height - mode width - mode
// height), which is the largest mode rather than the nearest; null when the
// list is empty.
const GLFWvidmode* chooseFullscreenMode(const GLFWvidmode* modes, int count, int width, int height);

// The configured index within the monitors present; count must be at least 1.
int clampMonitorIndex(int index, int count);
// The same, with a warning naming the settings file, the key and the monitor
// used when the configured one is not there.
int chooseMonitorIndex(int configured, int count, const std::string& settingsPath);

// Where a window of the given size sits centred on a monitor showing mode;
// nothing, with a warning, without a mode: the window stays where it opened.
std::optional<WindowPosition> centredPosition(int monitorX, int monitorY, const GLFWvidmode* mode, int width,
                                              int height);

// A headset's resolution, in a window, when one is active (headset not null);
// otherwise the size chooseWindowSize gave, full screen or not as configured.
WindowPlan planWindow(const Configuration::Resolution& size, bool fullscreen, const ovrSizei* headset);

} // namespace orva
