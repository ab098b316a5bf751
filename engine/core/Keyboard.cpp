#include "core/Keyboard.h"

Keyboard& Keyboard::getInstance() {
    static Keyboard instance;
    return instance;
}

void Keyboard::keyDownListener(int key) {
    pressedKeys[key] = key;
    heldKeys[key] = key;
    // Down again within the poll: the key ends the poll held.
    pendingReleasedKeys.erase(key);
}

void Keyboard::keyUpListener(int key) {
    if (pressedKeys.count(key) != 0) {
        // No update has seen the press yet: it stays for this step, held.
        pendingReleasedKeys[key] = key;
        return;
    }
    releasedKeys[key] = key;
    heldKeys.erase(key);
}

bool Keyboard::keyDown(int key) const {
    return pressedKeys.count(key) != 0 || heldKeys.count(key) != 0;
}

bool Keyboard::keyJustPressed(int key) const {
    return pressedKeys.count(key) != 0;
}

bool Keyboard::keyJustReleased(int key) const {
    return releasedKeys.count(key) != 0;
}

void Keyboard::update(Step*) {
    pressedKeys.clear();
    releasedKeys.clear();
    for (const auto& entry : pendingReleasedKeys) {
        releasedKeys[entry.first] = entry.first;
        heldKeys.erase(entry.first);
    }
    pendingReleasedKeys.clear();
}

void Keyboard::reset() {
    heldKeys.clear();
    pressedKeys.clear();
    releasedKeys.clear();
    pendingReleasedKeys.clear();
    shift = false;
    control = false;
    alt = false;
    super = false;
}
