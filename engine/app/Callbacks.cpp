#include "app/Callbacks.h"

#include "app/Engine.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"

#include <algorithm>
#include <cstdio>

namespace orva {

void errorCallback(int, const char* description) {
    std::fputs(description, stderr);
}

void setInputCallbacks(GLFWwindow* window, bool install) {
    glfwSetKeyCallback(window, install ? keyCallback : nullptr);
    glfwSetMouseButtonCallback(window, install ? mouseButtonCallback : nullptr);
    glfwSetCursorPosCallback(window, install ? cursorPositionCallback : nullptr);
    glfwSetScrollCallback(window, install ? scrollCallback : nullptr);
}

void focusCallback(GLFWwindow* window, int focused) {
    if (!focused) {
        // Asked at once, as the window stands now: with no window manager, a
        // window mapped under the pointer is handed the focus from the pointer,
        // which X reports as a loss and a gain although the keys never went
        // elsewhere. Such a loss must not close the gate and eat the first click.
        if (glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE) {
            return;
        }
        hasFocus = false;
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        setInputCallbacks(window, false);
        Mouse::getInstance().active = false;
        Keyboard::getInstance().reset();
        Mouse::getInstance().reset();
    } else if (!hasFocus) {
        // With the gate still open (focus gained without a loss before it)
        // the input callbacks must stay, or the next click would be eaten.
        glfwSetMouseButtonCallback(window, refocusClickCallback);
    }
}

void refocusClickCallback(GLFWwindow* window, int, int, int) {
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    if (x < 0.0 || x > w || y < 0.0 || y > h) {
        return;
    }
    hasFocus = true;
    glfwSetInputMode(window, GLFW_CURSOR, cursorMode);
    setInputCallbacks(window, true);
    Mouse& mouse = Mouse::getInstance();
    mouse.active = true;
    // The pointer's moves went unread while the gate was closed: without this
    // the next click would act where the pointer was before the pause.
    mouse.resumeAt(x, h - y);
}

void windowSizeCallback(GLFWwindow* window, int width, int height) {
    const int heldWidth = std::max(width, smallestWindowHeld.x);
    const int heldHeight = std::max(height, smallestWindowHeld.y);
    if (heldWidth != width || heldHeight != height) {
        glfwSetWindowSize(window, heldWidth, heldHeight);
    }
}

// The listeners drop a release whose press the game never saw: the click that
// reopened the focus gate, or a key pressed in another window (the gate
// forgets what was held when it closes).
void keyCallback(GLFWwindow*, int key, int, int action, int mods) {
    Keyboard& keyboard = Keyboard::getInstance();
    keyboard.shift = (mods & GLFW_MOD_SHIFT) != 0;
    keyboard.control = (mods & GLFW_MOD_CONTROL) != 0;
    keyboard.alt = (mods & GLFW_MOD_ALT) != 0;
    keyboard.super = (mods & GLFW_MOD_SUPER) != 0;
    if (action == GLFW_PRESS) {
        keyboard.keyDownListener(key);
    } else if (action == GLFW_RELEASE) {
        keyboard.keyUpListener(key);
    }
}

void mouseButtonCallback(GLFWwindow*, int button, int action, int) {
    Mouse& mouse = Mouse::getInstance();
    if (action == GLFW_PRESS) {
        mouse.mouseDownListener(button);
    } else if (action == GLFW_RELEASE) {
        mouse.mouseUpListener(button);
    }
}

void cursorPositionCallback(GLFWwindow* window, double x, double y) {
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    Mouse::getInstance().mousePositionListener(x, h - y);
}

void scrollCallback(GLFWwindow*, double, double yoffset) {
    // Every notch of the poll counts.
    Mouse::getInstance().scrollDelta += yoffset;
}

} // namespace orva
