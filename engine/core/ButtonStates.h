#pragma once

#include <map>

// Per-step state of a set of keys or mouse buttons, fed by the input
// callbacks: what is held, what went down and what went up during this step.
// A press and its release within one poll are both seen, the press in this
// step and the release in the next.
class ButtonStates {
public:
    // Sets keyed by code (each entry maps a code to itself).
    std::map<int, int> held;
    std::map<int, int> pressed;
    std::map<int, int> released;
    // Released within the poll of their press: still held for this step.
    std::map<int, int> pendingReleased;

    void press(int code);
    // A release of a code not held is no input: its press was never seen
    // (made in another window, or before a reset), so it ends nothing.
    void release(int code);
    // Held codes stay; a release kept back from this step becomes the next step's.
    void endStep();
    // Forgets everything, pending releases included.
    void clear();
};
