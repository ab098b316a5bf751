#pragma once

#include "core/NodeUpdatable.h"

#include <map>

// The keyboard as per-step state, fed by the GLFW key callback. One instance
// per process, made on first use.
class Keyboard : public virtual NodeUpdatable {
public:
    // Sets keyed by GLFW key code (each entry maps a code to itself).
    std::map<int, int> heldKeys;
    std::map<int, int> pressedKeys;
    std::map<int, int> releasedKeys;
    // Keys pressed and released within one poll: their release is seen in the
    // next step, so that the press is never lost.
    std::map<int, int> pendingReleasedKeys;
    // Modifier bits of the latest key event.
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;

    static Keyboard& getInstance();

    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void keyDownListener(int key);
    void keyUpListener(int key);

    bool keyDown(int key) const;
    bool keyJustPressed(int key) const;
    bool keyJustReleased(int key) const;

    // Ends the step: held keys stay held; a release kept back from this step
    // becomes the next step's.
    void update(Step* step) override;

    // Forgets every key and modifier. Used when the window loses focus, since
    // the releases of the keys held then are never reported.
    void reset();

private:
    Keyboard() = default;
};
