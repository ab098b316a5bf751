/*
 * Binds the engine's joystick calls to GLFW and turns each poll of a controller slot into pressed,
 * held and released button sets. The constructor picks a mapping by the controller's reported
 * name; update reads the raw button and axis arrays once per step.
 */
#include "core/Joystick.h"

#include <GLFW/glfw3.h>

namespace orva {

// GLFW's own functions, in the struct's order: present, name, axes, buttons.
JoystickDevice joystickDevice{glfwJoystickPresent, glfwGetJoystickName, glfwGetJoystickAxes, glfwGetJoystickButtons};

} // namespace orva

Joystick::Joystick(std::int32_t id, float deadZone) : deadZone(deadZone), id(id) {
    // With no controller the name keeps its default and every control stays -1.
    if (orva::joystickDevice.present(id) == 0) {
        return;
    }
    const char* deviceName = orva::joystickDevice.name(id);
    // A null name becomes "", which takes the default mapping.
    name = deviceName != nullptr ? deviceName : "";
    if (name == "Wireless Controller" || name == "PLAYSTATION(R)3 Controller") {
        initPlayStationMapping();
    } else {
        initDefaultMapping();
    }
}

void Joystick::initPlayStationMapping() {
    faceButtonDown = -1;
    faceButtonUp = -1;
    faceButtonLeft = 3;
    faceButtonRight = 0;
    leftStickButton = 4;
    rightStickButton = 6;
    leftShoulderButton = -1;
    rightShoulderButton = -1;
    selectButton = -1;
    auxButton = 1;
    startButton = 7;
    dpadDown = -1;
    dpadUp = 5;
    dpadLeft = -1;
    dpadRight = -1;
    axisLeftX = -1;
    axisLeftY = -1;
    axisZ = -1;
    axisRightY = -1;
    axisRightX = -1;
}

void Joystick::initDefaultMapping() {
    faceButtonDown = 0;
    faceButtonUp = 3;
    faceButtonLeft = 2;
    faceButtonRight = 1;
    leftStickButton = 8;
    rightStickButton = 9;
    leftShoulderButton = 4;
    rightShoulderButton = 5;
    selectButton = 6;
    auxButton = -1;
    startButton = 7;
    dpadDown = 11;
    dpadUp = 10;
    dpadLeft = 12;
    dpadRight = 13;
    axisLeftX = 0;
    axisLeftY = 1;
    axisZ = 2;
    axisRightY = 3;
    axisRightX = 4;
}

void Joystick::buttonDownListener(int button) {
    buttonsReleased.erase(button);
    if (buttonsHeld.count(button) == 0) {
        // Pressed lasts one poll: the next poll that finds the button still held clears it, so a
        // button down at polls 1 and 2 is pressed only at 1.
        buttonsPressed[button] = button;
    } else {
        buttonsPressed.erase(button);
    }
    buttonsHeld[button] = button;
}

void Joystick::buttonUpListener(int button) {
    buttonsReleased.erase(button);
    // An up poll for a button not held only clears released, so released also lasts one poll.
    if (buttonsHeld.count(button) == 0) {
        return;
    }
    buttonsHeld.erase(button);
    buttonsPressed.erase(button);
    buttonsReleased[button] = button;
}

void Joystick::resetButton(int button) {
    buttonsHeld.erase(button);
    buttonsPressed.erase(button);
    buttonsReleased.erase(button);
}

void Joystick::update(Step*) {
    int buttonCount = 0;
    const unsigned char* buttons = orva::joystickDevice.buttons(id, &buttonCount);
    for (int i = 0; buttons != nullptr && i < buttonCount; ++i) {
        if (buttons[i] == GLFW_PRESS) {
            buttonDownListener(i);
        } else if (buttons[i] == GLFW_RELEASE) {
            buttonUpListener(i);
        } else {
            // A state that is neither press nor release clears all three sets for the button.
            resetButton(i);
        }
    }

    // The map is rebuilt, so an axis no longer reported drops out instead of keeping a stale
    // value.
    previousAxes = axes;
    axes.clear();
    int axisCount = 0;
    const float* values = orva::joystickDevice.axes(id, &axisCount);
    for (int i = 0; values != nullptr && i < axisCount; ++i) {
        axes[i] = values[i];
    }
}
