#include "core/Keyboard.h"

Keyboard& Keyboard::getInstance() {
    static Keyboard instance;
    return instance;
}

void Keyboard::keyDownListener(int key) {
    pressedKeys[key] = key;
    heldKeys[key] = key;
}

void Keyboard::keyUpListener(int key) {
    releasedKeys[key] = key;
    heldKeys.erase(key);
    pressedKeys.erase(key);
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
}

void Keyboard::reset() {
    heldKeys.clear();
    pressedKeys.clear();
    releasedKeys.clear();
    shift = false;
    control = false;
    alt = false;
    super = false;
}
