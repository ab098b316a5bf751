/*
 * Works out the window's monitor, size, position and smallest size from the configuration and the
 * video modes GLFW reports, and reads those modes only as plain structs. chooseWindowSize is the
 * main path. It fills an unset size through defaultResolution. In full screen it takes a mode
 * through chooseFullscreenMode and fullscreenSize. In a window it raises the size to the game's
 * minimum and then cuts it to the monitor. Once that size is known, planWindow swaps in a
 * headset's size, centredPosition places the window, and smallestWindowFor gives the bound held
 * while the window is resized.
 */
#include "app/Display.h"

#include "core/Log.h"

#include <algorithm>

namespace orva {

namespace {

// Prefix of the warnings about a value the player set, so each one names the file to edit.
std::string settingsFile(const std::string& path) {
    return "Settings file \"" + path + "\": ";
}

// Sizes read as "1280 x 720" in the messages of this file.
std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Full screen opens in the mode whatever size is asked for, so only a set
// size the mode cannot hold, or a mode too small for the game, is worth a word.
Configuration::Resolution fullscreenSize(const Configuration::Resolution& configured, bool unset,
                                         const GLFWvidmode& mode, const Configuration::Resolution& minimum,
                                         const std::string& settingsPath) {
    // The mode's size is returned whatever happens; the two flags below only choose which message,
    // if any, is logged.
    Configuration::Resolution size;
    size.x = mode.width;
    size.y = mode.height;
    // Only a size the player set can go past the mode: 2560 x 1440 against a 1920 x 1080 mode
    // warns, but an unset 0 x 0 never does.
    const bool larger = !unset && (configured.x > size.x || configured.y > size.y);
    const bool belowSmallest = size.x < minimum.x || size.y < minimum.y;
    const std::string smallest =
        belowSmallest ? ", which is smaller than the game's smallest window (" + sizeText(minimum.x, minimum.y) + ")"
                      : "";
    if (larger) {
        Log::warn(settingsFile(settingsPath) + "\"resolution\" " + sizeText(configured.x, configured.y) +
                  " is larger than the monitor's largest mode; full screen opens in it, at " +
                  sizeText(size.x, size.y) + smallest + ".");
    } else if (belowSmallest) {
        Log::warn("Full screen opens in the monitor's largest mode, at " + sizeText(size.x, size.y) + smallest + ".");
    }
    return size;
}

} // namespace

Configuration::Resolution defaultResolution(const Configuration::Resolution& configured, const GLFWvidmode* mode) {
    if (configured.x != 0 || configured.y != 0) {
        return configured;
    }
    if (mode == nullptr) {
        Log::error("The primary monitor reports no video mode to size the window from.");
        return configured;
    }
    Configuration::Resolution scaled;
    // Truncated, not rounded: a 1920 x 1080 mode gives 1728 x 972, and 1366 x 768 gives 1229 x
    // 691.
    scaled.x = static_cast<int>(mode->width * 0.9);
    scaled.y = static_cast<int>(mode->height * 0.9);
    return scaled;
}

Configuration::Resolution chooseWindowSize(const Configuration::Resolution& configured, bool fullscreen,
                                           const GLFWvidmode* primaryMode, const GLFWvidmode* monitorMode,
                                           const GLFWvidmode* modes, int modeCount,
                                           const Configuration::Resolution& minimum,
                                           const std::string& settingsPath) {
    const bool unset = configured.x == 0 && configured.y == 0;
    if (fullscreen) {
        // The configured sides only shift every difference by the same amount, so an unset 0 x 0
        // still picks the mode with the largest width + height.
        const GLFWvidmode* mode = chooseFullscreenMode(modes, modeCount, configured.x, configured.y);
        if (mode == nullptr) {
            mode = monitorMode;
        }
        if (mode != nullptr) {
            return fullscreenSize(configured, unset, *mode, minimum, settingsPath);
        }
        // No mode to go by: the size is neither raised nor cut.
        return defaultResolution(configured, primaryMode);
    }
    const Configuration::Resolution asked = defaultResolution(configured, primaryMode);
    if (unset && primaryMode == nullptr) {
        // Reported: there is nothing to size the window by.
        return asked;
    }
    Configuration::Resolution size = asked;
    // Worked case: asked 800 x 600 with a 1024 x 768 minimum on a 1280 x 720 monitor is raised
    // here to 1024 x 768, then cut below to 1024 x 720.
    const bool smaller = asked.x < minimum.x || asked.y < minimum.y;
    if (smaller) {
        size.x = std::max(size.x, minimum.x);
        size.y = std::max(size.y, minimum.y);
    }
    // Even past the game's minimum: a window must fit the monitor it is
    // centred on.
    const bool larger = monitorMode != nullptr && (asked.x > monitorMode->width || asked.y > monitorMode->height);
    // The cut comes after the raise, so the monitor wins: a side can end below the minimum, as the
    // 720 above does.
    if (monitorMode != nullptr) {
        size.x = std::min(size.x, monitorMode->width);
        size.y = std::min(size.y, monitorMode->height);
    }
    // A size that came through unchanged, set or unset, logs nothing.
    if (size.x == asked.x && size.y == asked.y) {
        return size;
    }

    std::string reasons;
    if (smaller) {
        reasons = "smaller than the game's smallest window (" + sizeText(minimum.x, minimum.y) + ")";
    }
    const std::string monitorSize = monitorMode != nullptr ? sizeText(monitorMode->width, monitorMode->height) : "";
    // The else branch is reached only when the monitor cut a raised side, because raising alone
    // leaves each side at least the minimum. monitorMode is then non-null, so monitorSize is never
    // empty in the message.
    if (larger) {
        reasons += (reasons.empty() ? "" : " and ") + std::string("larger than the monitor (") + monitorSize + ")";
    } else if (size.x < minimum.x || size.y < minimum.y) {
        reasons += ", which the monitor (" + monitorSize + ") cannot show whole";
    }
    // "Cut to" is used only when the size went down and nothing was raised. The worked case above
    // reads "... is smaller than the game's smallest window (1024 x 768), which the monitor (1280
    // x 720) cannot show whole; the window opens at 1024 x 720."
    const std::string outcome =
        (larger && !smaller ? "; it is cut to " : "; the window opens at ") + sizeText(size.x, size.y) + ".";
    if (!unset) {
        Log::warn(settingsFile(settingsPath) + "\"resolution\" " + sizeText(asked.x, asked.y) + " is " + reasons +
                  outcome);
        return size;
    }
    // The player asked for nothing: no fault of the settings. Only a window
    // below the game's smallest is worth a warning.
    const std::string text =
        "The default window, 90 % of the primary monitor (" + sizeText(asked.x, asked.y) + "), is " + reasons + outcome;
    if (size.x < minimum.x || size.y < minimum.y) {
        Log::warn(text);
    } else {
        Log::info(text);
    }
    return size;
}

const GLFWvidmode* chooseFullscreenMode(const GLFWvidmode* modes, int count, int width, int height) {
    const GLFWvidmode* chosen = nullptr;
    long long smallest = 0;
    for (int i = 0; i < count; i++) {
        // In 64 bits: the sides of any two sizes add up without overflow.
        const long long difference = static_cast<long long>(width) + height - modes[i].width - modes[i].height;
        // Strict <: of two modes with the same width + height, the earlier one in the list is
        // kept.
        if (chosen == nullptr || difference < smallest) {
            chosen = &modes[i];
            smallest = difference;
        }
    }
    return chosen;
}

int clampMonitorIndex(int index, int count) {
    // With a count of 2, index 3 gives 1 and -1 gives 0.
    return std::max(0, std::min(index, count - 1));
}

int chooseMonitorIndex(int configured, int count, const std::string& settingsPath) {
    const int chosen = clampMonitorIndex(configured, count);
    // Only an index that clamping moved is warned about; a valid choice stays silent.
    if (chosen != configured) {
        const std::string present = count == 1 ? "only monitor 0 is connected"
                                               : "the monitors connected are 0 to " + std::to_string(count - 1);
        Log::warn(settingsFile(settingsPath) + "\"monitor\" is " + std::to_string(configured) + ", but " + present +
                  "; the window opens on monitor " + std::to_string(chosen) + ".");
    }
    return chosen;
}

std::optional<WindowPosition> centredPosition(int monitorX, int monitorY, const GLFWvidmode* mode, int width,
                                              int height) {
    if (mode == nullptr) {
        Log::warn("The monitor reports no video mode: the window is not centred.");
        return std::nullopt;
    }
    // A monitor at (1920, 0) showing 1920 x 1080 and a 1280 x 720 window give (2240, 180). A
    // window larger than the mode gets a negative offset, which places it up and left of the
    // monitor's corner.
    return WindowPosition{monitorX + (mode->width - width) / 2, monitorY + (mode->height - height) / 2};
}

Configuration::Resolution smallestWindowFor(const Configuration::Resolution& minimum,
                                            const Configuration::Resolution& size) {
    // A bound larger than the window (cut to its monitor) would push it off the screen.
    Configuration::Resolution held;
    // The outer max turns a negative minimum into 0, which is no bound. A 1024 x 768 minimum in a
    // window cut to 1024 x 720 holds 1024 x 720.
    held.x = std::max(0, std::min(minimum.x, size.x));
    held.y = std::max(0, std::min(minimum.y, size.y));
    return held;
}

WindowPlan planWindow(const Configuration::Resolution& size, bool fullscreen, const ovrSizei* headset) {
    // A headset's size replaces the configured one and never opens full screen, so initWindow
    // centres it on the monitor like any other window.
    if (headset != nullptr) {
        return WindowPlan{headset->w, headset->h, false};
    }
    return WindowPlan{size.x, size.y, fullscreen};
}

} // namespace orva
