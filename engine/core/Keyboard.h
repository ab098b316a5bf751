#pragma once

#include "core/ButtonStates.h"
#include "core/NodeUpdatable.h"

#include <map>

// The keyboard as per-step state, fed by the GLFW key callback. One instance
// per process, made on first use.
class Keyboard : public virtual NodeUpdatable {
    // Changed only through the listeners, update and reset.
    ButtonStates keys;

public:
    // Sets keyed by GLFW key code (each entry maps a code to itself).
    const std::map<int, int>& heldKeys = keys.held;
    const std::map<int, int>& pressedKeys = keys.pressed;
    const std::map<int, int>& releasedKeys = keys.released;
    // Keys pressed and released within one poll: their release is seen in the
    // next step, so that the press is never lost.
    const std::map<int, int>& pendingReleasedKeys = keys.pendingReleased;
    // Modifier bits of the latest key event.
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;

    static Keyboard& getInstance();

    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void keyDownListener(int key);
    // A release of a key that is not held (pressed in another window, or
    // before a reset) is no input.
    void keyUpListener(int key);

    bool keyDown(int key) const;
    bool keyJustPressed(int key) const;
    bool keyJustReleased(int key) const;

    // Ends the step: held keys stay held; a release kept back from this step
    // becomes the next step's.
    void update(Step* step) override;

    // Forgets every key, pending releases included, and the modifiers. Used
    // when the window loses focus, since the releases of the keys held then
    // are never reported.
    void reset();

private:
    Keyboard() = default;
};
