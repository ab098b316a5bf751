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

Configuration::Resolution fitToMonitor(const Configuration::Resolution& size, const GLFWvidmode* mode,
                                       const std::string& settingsPath) {
    if (mode == nullptr || (size.x <= mode->width && size.y <= mode->height)) {
        return size;
    }
    Configuration::Resolution fitted;
    fitted.x = std::min(size.x, mode->width);
    fitted.y = std::min(size.y, mode->height);
    Log::warn(settingsFile(settingsPath) + "\"resolution\" " + sizeText(size.x, size.y) +
              " is larger than the monitor (" + sizeText(mode->width, mode->height) + "); it is cut to " +
              sizeText(fitted.x, fitted.y) + ".");
    return fitted;
}

Configuration::Resolution raiseToMinimum(const Configuration::Resolution& size,
                                         const Configuration::Resolution& minimum, const std::string& settingsPath) {
    if (size.x >= minimum.x && size.y >= minimum.y) {
        return size;
    }
    Configuration::Resolution raised;
    raised.x = std::max(size.x, minimum.x);
    raised.y = std::max(size.y, minimum.y);
    Log::warn(settingsFile(settingsPath) + "\"resolution\" " + sizeText(size.x, size.y) +
              " is smaller than the game's smallest window (" + sizeText(minimum.x, minimum.y) +
              "); the window opens at " + sizeText(raised.x, raised.y) + ".");
    return raised;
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
