#include "app/Display.h"

#include "core/Log.h"

#include <algorithm>

namespace orva {

namespace {

std::string settingsFile(const std::string& path) {
    return "Settings file \"" + path + "\": ";
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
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
    scaled.x = static_cast<int>(mode->width * 0.9);
    scaled.y = static_cast<int>(mode->height * 0.9);
    return scaled;
}

Configuration::Resolution chooseWindowSize(const Configuration::Resolution& configured, bool fullscreen,
                                           const GLFWvidmode* primaryMode, const GLFWvidmode* monitorMode,
                                           const Configuration::Resolution& minimum,
                                           const std::string& settingsPath) {
    const bool unset = configured.x == 0 && configured.y == 0;
    const Configuration::Resolution asked = defaultResolution(configured, primaryMode);
    if (unset && primaryMode == nullptr) {
        // Reported: there is nothing to size the window by.
        return asked;
    }
    Configuration::Resolution size = asked;
    // Full screen takes a mode of the monitor's whatever size is asked for.
    const bool smaller = !fullscreen && (asked.x < minimum.x || asked.y < minimum.y);
    if (smaller) {
        size.x = std::max(size.x, minimum.x);
        size.y = std::max(size.y, minimum.y);
    }
    // Even past the game's minimum: a window must fit the monitor it is
    // centred on. Full screen is bounded alike, since its mode search adds the
    // sides up.
    const bool larger = monitorMode != nullptr && (asked.x > monitorMode->width || asked.y > monitorMode->height);
    if (monitorMode != nullptr) {
        size.x = std::min(size.x, monitorMode->width);
        size.y = std::min(size.y, monitorMode->height);
    }
    if (size.x == asked.x && size.y == asked.y) {
        return size;
    }

    std::string reasons;
    if (smaller) {
        reasons = "smaller than the game's smallest window (" + sizeText(minimum.x, minimum.y) + ")";
    }
    const std::string monitorSize = monitorMode != nullptr ? sizeText(monitorMode->width, monitorMode->height) : "";
    if (larger) {
        reasons += (reasons.empty() ? "" : " and ") + std::string("larger than the monitor (") + monitorSize + ")";
    } else if (size.x < minimum.x || size.y < minimum.y) {
        reasons += ", which the monitor (" + monitorSize + ") cannot show whole";
    }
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
    if (!fullscreen && (size.x < minimum.x || size.y < minimum.y)) {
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
        if (chosen == nullptr || difference < smallest) {
            chosen = &modes[i];
            smallest = difference;
        }
    }
    return chosen;
}

int clampMonitorIndex(int index, int count) {
    return std::max(0, std::min(index, count - 1));
}

int chooseMonitorIndex(int configured, int count, const std::string& settingsPath) {
    const int chosen = clampMonitorIndex(configured, count);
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
    return WindowPosition{monitorX + (mode->width - width) / 2, monitorY + (mode->height - height) / 2};
}

WindowPlan planWindow(const Configuration::Resolution& configured, bool fullscreen, const ovrSizei* headset,
                      const GLFWvidmode* modes, int modeCount) {
    if (headset != nullptr) {
        return WindowPlan{headset->w, headset->h, false};
    }
    WindowPlan plan{configured.x, configured.y, fullscreen};
    if (fullscreen) {
        if (const GLFWvidmode* mode = chooseFullscreenMode(modes, modeCount, configured.x, configured.y)) {
            plan.width = mode->width;
            plan.height = mode->height;
        }
    }
    return plan;
}

} // namespace orva
