#pragma once

#include "core/Joystick.h"

#include <cstdint>

class Keyboard;

// A joystick played on the keyboard: its button indices are GLFW key codes and
// its axes follow pairs of keys, so a game runs and is tested without a pad.
class JoystickVirtual : public Joystick {
public:
    Keyboard* keyboard;
    std::int32_t leftStickDownKey = 0;
    std::int32_t leftStickUpKey = 0;
    std::int32_t leftStickLeftKey = 0;
    std::int32_t leftStickRightKey = 0;
    std::int32_t rightStickDownKey = 0;
    std::int32_t rightStickUpKey = 0;
    std::int32_t rightStickLeftKey = 0;
    std::int32_t rightStickRightKey = 0;
    std::int32_t axisZNegativeKey = 0;
    std::int32_t axisZPositiveKey = 0;

    // A controller present in the slot still names and maps the joystick
    // first; the key mapping then takes over every control it sets.
    JoystickVirtual(std::int32_t id, float deadZone);

    // The stick buttons and the aux button keep what they had.
    void initKeyMapping();

    // Axes and buttons from the keys down this step; previousAxes stays as it is.
    void update(Step* step) override;
};
