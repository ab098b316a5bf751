/*
 * Drives a Joystick from the keyboard singleton: fixed keys move the two sticks and the Z axis,
 * buttons are GLFW key codes, and update turns the keys down each step into axis values and button
 * states.
 */
#include "core/JoystickVirtual.h"

#include "core/Keyboard.h"

#include <GLFW/glfw3.h>

JoystickVirtual::JoystickVirtual(std::int32_t id, float deadZone)
    : Joystick(id, deadZone),
      keyboard(&Keyboard::getInstance()),
      leftStickDownKey(GLFW_KEY_S),
      leftStickUpKey(GLFW_KEY_W),
      leftStickLeftKey(GLFW_KEY_A),
      leftStickRightKey(GLFW_KEY_D),
      rightStickDownKey(GLFW_KEY_K),
      rightStickUpKey(GLFW_KEY_I),
      rightStickLeftKey(GLFW_KEY_J),
      rightStickRightKey(GLFW_KEY_L),
      axisZNegativeKey(GLFW_KEY_Z),
      axisZPositiveKey(GLFW_KEY_C) {
    // Set after the base constructor, so it replaces any name a present controller gave.
    name = "Virtual Joystick";
    initKeyMapping();
}

void JoystickVirtual::initKeyMapping() {
    faceButtonDown = GLFW_KEY_KP_2;
    faceButtonUp = GLFW_KEY_KP_8;
    faceButtonLeft = GLFW_KEY_KP_4;
    faceButtonRight = GLFW_KEY_KP_6;
    leftShoulderButton = GLFW_KEY_Q;
    rightShoulderButton = GLFW_KEY_E;
    selectButton = GLFW_KEY_SPACE;
    startButton = GLFW_KEY_ESCAPE;
    dpadDown = GLFW_KEY_S;
    dpadUp = GLFW_KEY_W;
    dpadLeft = GLFW_KEY_A;
    dpadRight = GLFW_KEY_D;
    axisLeftX = 0;
    axisLeftY = 1;
    axisZ = 2;
    axisRightY = 3;
    axisRightX = 4;
}

void JoystickVirtual::update(Step*) {
    struct KeyAxis {
        std::int32_t axis;
        std::int32_t negativeKey;
        std::int32_t positiveKey;
    };
    const KeyAxis keyAxes[] = {
        {axisLeftY, leftStickUpKey, leftStickDownKey},
        {axisLeftX, leftStickLeftKey, leftStickRightKey},
        {axisRightY, rightStickUpKey, rightStickDownKey},
        {axisRightX, rightStickLeftKey, rightStickRightKey},
        {axisZ, axisZNegativeKey, axisZPositiveKey},
    };
    for (const KeyAxis& keyAxis : keyAxes) {
        // The negative key gives -1 and the positive +1, so both together give 0: W and S held at
        // once leave axisLeftY at 0, and W alone gives -1.
        float value = 0.0f;
        if (keyboard->keyDown(keyAxis.negativeKey)) {
            value -= 1.0f;
        }
        if (keyboard->keyDown(keyAxis.positiveKey)) {
            value += 1.0f;
        }
        axes[keyAxis.axis] = value;
    }

    // The dpad shares W, A, S and D with the left stick, so those keys move both; the stick and
    // aux buttons are never polled here.
    for (const std::int32_t key : {leftShoulderButton, rightShoulderButton, faceButtonUp, faceButtonDown,
                                   faceButtonLeft, faceButtonRight, selectButton, startButton, dpadUp, dpadDown,
                                   dpadLeft, dpadRight}) {
        if (keyboard->keyDown(key)) {
            buttonDownListener(key);
        } else {
            // A key not down counts as up each step; buttonUpListener ignores it unless the key
            // was held.
            buttonUpListener(key);
        }
    }
}
