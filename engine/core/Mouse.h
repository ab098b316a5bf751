#pragma once

#include "core/ButtonStates.h"
#include "core/NodeUpdatable.h"

#include <map>

// The mouse as per-step state, fed by the GLFW mouse callbacks. One instance
// per process, made on first use. Positions are window pixels with y growing
// upwards from the bottom edge.
class Mouse : public virtual NodeUpdatable {
    // Changed only through the listeners, update and reset.
    ButtonStates buttons;

public:
    // False while the window is out of focus: motion is ignored.
    bool active = true;
    // Sets keyed by GLFW button number (each entry maps a button to itself).
    const std::map<int, int>& heldButtons = buttons.held;
    const std::map<int, int>& pressedButtons = buttons.pressed;
    const std::map<int, int>& releasedButtons = buttons.released;
    // Buttons pressed and released within one poll: their release is seen in
    // the next step, so that the press is never lost.
    const std::map<int, int>& pendingReleasedButtons = buttons.pendingReleased;
    // The cursor position as last reported.
    double rawX = 0.0;
    double rawY = 0.0;
    // The vertical scroll of this step, every event of the poll added up.
    double scrollDelta = 0.0;
    // The position games use, always within the window.
    double mouseX = 0.0;
    double mouseY = 0.0;

    static Mouse& getInstance();

    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void mouseDownListener(int button);
    // A release of a button that is not held (the click that gave the window
    // the focus, or one pressed before a reset) is no input.
    void mouseUpListener(int button);
    void mousePositionListener(double x, double y);
    // The pointer's position read when input resumes after a pause (the focus
    // gate reopening), y from the bottom. Its motion went unread meanwhile, so
    // the position is taken as it is in every cursor mode, and a captured
    // cursor moves on from there, not by the distance that went unseen.
    void resumeAt(double x, double y);

    bool leftJustPressed() const;
    bool leftJustReleased() const;

    // Ends the step: held buttons stay held; a release kept back from this
    // step becomes the next step's.
    void update(Step* step) override;

    // Forgets every button, pending releases included, and the scroll. Used when the window loses focus,
    // since the releases of the buttons held then are never reported.
    void reset();

private:
    Mouse() = default;
};
