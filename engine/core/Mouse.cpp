#include "core/Mouse.h"

#include "core/Platform.h"

namespace {

double clamp(double v, double max) {
    if (v < 0.0) {
        return 0.0;
    }
    return v > max ? max : v;
}

// Without a window (tests of the sets alone) everything clamps to 0 x 0.
void windowSize(int* w, int* h) {
    *w = 0;
    *h = 0;
    if (orva::window != nullptr) {
        glfwGetWindowSize(orva::window, w, h);
    }
}

} // namespace

Mouse& Mouse::getInstance() {
    static Mouse instance;
    return instance;
}

void Mouse::mouseDownListener(int button) {
    buttons.press(button);
}

void Mouse::mouseUpListener(int button) {
    buttons.release(button);
}

void Mouse::mousePositionListener(double x, double y) {
    if (!active) {
        return;
    }
    int w = 0;
    int h = 0;
    windowSize(&w, &h);
    if (orva::cursorMode == GLFW_CURSOR_DISABLED) {
        // A captured cursor reports unbounded positions: follow its movement.
        mouseX = clamp(mouseX + x - rawX, w);
        mouseY = clamp(mouseY + y - rawY, h);
    } else {
        mouseX = clamp(x, w);
        mouseY = clamp(y, h);
    }
    // Kept in every mode, so camera turning follows a visible cursor too and
    // capturing it later starts from where it really is.
    rawX = x;
    rawY = y;
}

void Mouse::resumeAt(double x, double y) {
    int w = 0;
    int h = 0;
    windowSize(&w, &h);
    mouseX = clamp(x, w);
    mouseY = clamp(y, h);
    rawX = x;
    rawY = y;
}

bool Mouse::leftJustPressed() const {
    return pressedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0;
}

bool Mouse::leftJustReleased() const {
    return releasedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0;
}

void Mouse::update(Step*) {
    buttons.endStep();
    scrollDelta = 0.0;
}

void Mouse::reset() {
    buttons.clear();
    scrollDelta = 0.0;
}
