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

// A window size larger than the monitor's video mode, on either side, is cut
// to the mode, with a warning naming the settings file (settingsPath) and the
// key: a window the monitor cannot show is of no use, and X refuses the
// largest outright. Full screen is bounded alike, since its mode search adds
// the sides up. Without a mode the size stays.
Configuration::Resolution fitToMonitor(const Configuration::Resolution& size, const GLFWvidmode* mode,
                                       const std::string& settingsPath);

// A window size smaller than the game's minimum, on either side, is raised to
// it, with a warning naming the settings file and the key; a side of the
// minimum that is 0 sets no bound.
Configuration::Resolution raiseToMinimum(const Configuration::Resolution& size,
                                         const Configuration::Resolution& minimum, const std::string& settingsPath);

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
// otherwise the configured size, or in full screen the chosen mode of the
// monitor, keeping the configured size when the monitor lists no mode.
WindowPlan planWindow(const Configuration::Resolution& configured, bool fullscreen, const ovrSizei* headset,
                      const GLFWvidmode* modes, int modeCount);

} // namespace orva
