#include "core/ButtonStates.h"

void ButtonStates::press(int code) {
    pressed[code] = code;
    held[code] = code;
    // Down again within the poll: it ends the poll held.
    pendingReleased.erase(code);
}

void ButtonStates::release(int code) {
    if (held.count(code) == 0) {
        return;
    }
    if (pressed.count(code) != 0) {
        // No update has seen the press yet: it stays for this step, held.
        pendingReleased[code] = code;
        return;
    }
    released[code] = code;
    held.erase(code);
}

void ButtonStates::endStep() {
    pressed.clear();
    released.clear();
    for (const auto& entry : pendingReleased) {
        released[entry.first] = entry.first;
        held.erase(entry.first);
    }
    pendingReleased.clear();
}

void ButtonStates::clear() {
    held.clear();
    pressed.clear();
    released.clear();
    pendingReleased.clear();
}
