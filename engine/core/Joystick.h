#pragma once

#include "core/NodeUpdatable.h"

#include <cstdint>
#include <map>
#include <string>

namespace orva {

// GLFW's joystick calls, reached through here so that tests can stand in for a
// controller. The defaults are GLFW's own functions.
struct JoystickDevice {
    int (*present)(int slot);
    const char* (*name)(int slot);
    // Each returns null and a count of 0 when the slot has no controller.
    const float* (*axes)(int slot, int* count);
    const unsigned char* (*buttons)(int slot, int* count);
};

extern JoystickDevice joystickDevice;

} // namespace orva

// One gamepad in a uniform shape: named controls that hold the button or axis
// index the controller uses for them (-1 for a control it lacks), per-poll
// button states and the current and previous axis values. The mapping is
// chosen by the controller's name when the joystick is made; the owner calls
// update once per step.
class Joystick : public virtual NodeUpdatable {
public:
    std::int32_t faceButtonDown = -1;
    std::int32_t faceButtonUp = -1;
    std::int32_t faceButtonLeft = -1;
    std::int32_t faceButtonRight = -1;
    std::int32_t leftStickButton = -1;
    std::int32_t rightStickButton = -1;
    std::int32_t leftShoulderButton = -1;
    std::int32_t rightShoulderButton = -1;
    std::int32_t selectButton = -1;
    std::int32_t auxButton = -1;
    std::int32_t startButton = -1;
    std::int32_t dpadDown = -1;
    std::int32_t dpadUp = -1;
    std::int32_t dpadLeft = -1;
    std::int32_t dpadRight = -1;
    std::int32_t axisLeftX = -1;
    // Negative is up.
    std::int32_t axisLeftY = -1;
    std::int32_t axisZ = -1;
    std::int32_t axisRightY = -1;
    std::int32_t axisRightX = -1;

    // Kept for readers; no update applies it.
    float deadZone;
    std::int32_t id;
    std::string name = "No controller found";

    // Sets keyed by button index (each entry maps an index to itself).
    std::map<int, int> buttonsHeld;
    std::map<int, int> buttonsPressed;
    std::map<int, int> buttonsReleased;
    std::map<int, float> axes;
    std::map<int, float> previousAxes;

    // The controller is looked for only here: one plugged in later keeps the
    // name "No controller found" and no mapping.
    Joystick(std::int32_t id, float deadZone);
    ~Joystick() override = default;

    void initPlayStationMapping();
    void initDefaultMapping();

    // A button is pressed at the first poll that finds it down and released at
    // the first that finds it up.
    void buttonDownListener(int button);
    void buttonUpListener(int button);
    void resetButton(int button);

    void update(Step* step) override;
};
