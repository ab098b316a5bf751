#include "core/Mouse.h"

#include "core/Platform.h"

namespace {

double clamp(double v, double max) {
    if (v < 0.0) {
        return 0.0;
    }
    return v > max ? max : v;
}

} // namespace

Mouse& Mouse::getInstance() {
    static Mouse instance;
    return instance;
}

void Mouse::mouseDownListener(int button) {
    pressedButtons[button] = button;
    heldButtons[button] = button;
    // Down again within the poll: the button ends the poll held.
    pendingReleasedButtons.erase(button);
}

void Mouse::mouseUpListener(int button) {
    if (pressedButtons.count(button) != 0) {
        // No update has seen the press yet (a tap): it stays for this step, held.
        pendingReleasedButtons[button] = button;
        return;
    }
    releasedButtons[button] = button;
    heldButtons.erase(button);
}

void Mouse::mousePositionListener(double x, double y) {
    if (!active) {
        return;
    }
    // Without a window (tests of the sets alone) everything clamps to 0 x 0.
    int w = 0;
    int h = 0;
    if (orva::window != nullptr) {
        glfwGetWindowSize(orva::window, &w, &h);
    }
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

bool Mouse::leftJustPressed() const {
    return pressedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0;
}

bool Mouse::leftJustReleased() const {
    return releasedButtons.count(GLFW_MOUSE_BUTTON_LEFT) != 0;
}

void Mouse::update(Step*) {
    pressedButtons.clear();
    releasedButtons.clear();
    for (const auto& entry : pendingReleasedButtons) {
        releasedButtons[entry.first] = entry.first;
        heldButtons.erase(entry.first);
    }
    pendingReleasedButtons.clear();
    scrollDelta = 0.0;
}

void Mouse::reset() {
    heldButtons.clear();
    pressedButtons.clear();
    releasedButtons.clear();
    pendingReleasedButtons.clear();
    scrollDelta = 0.0;
}
