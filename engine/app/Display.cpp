#include "app/Display.h"

#include "core/Log.h"

#include <algorithm>

namespace orva {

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
    Log::warn("Settings file \"" + settingsPath + "\": \"resolution\" " + std::to_string(size.x) + " x " +
              std::to_string(size.y) + " is larger than the monitor (" + std::to_string(mode->width) + " x " +
              std::to_string(mode->height) + "); the window opens at " + std::to_string(fitted.x) + " x " +
              std::to_string(fitted.y) + ".");
    return fitted;
}

const GLFWvidmode* chooseFullscreenMode(const GLFWvidmode* modes, int count, int width, int height) {
    const GLFWvidmode* chosen = nullptr;
    int smallest = 0;
    for (int i = 0; i < count; i++) {
        const int difference = width + height - modes[i].width - modes[i].height;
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
