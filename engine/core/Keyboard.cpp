/*
 * Per-step keyboard state for one process-wide instance: the listeners pass key events into keys,
 * the queries read its pressed, held and released sets, and update closes each step.
 */
#include "core/Keyboard.h"

Keyboard& Keyboard::getInstance() {
    static Keyboard instance;
    return instance;
}

void Keyboard::keyDownListener(int key) {
    keys.press(key);
}

void Keyboard::keyUpListener(int key) {
    keys.release(key);
}

bool Keyboard::keyDown(int key) const {
    // A key counts as down whether it is in the pressed set or the held set.
    return pressedKeys.count(key) != 0 || heldKeys.count(key) != 0;
}

bool Keyboard::keyJustPressed(int key) const {
    return pressedKeys.count(key) != 0;
}

bool Keyboard::keyJustReleased(int key) const {
    return releasedKeys.count(key) != 0;
}

void Keyboard::update(Step*) {
    keys.endStep();
}

void Keyboard::reset() {
    keys.clear();
    shift = false;
    control = false;
    alt = false;
    super = false;
}
