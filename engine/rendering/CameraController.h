#pragma once

#include "core/NodeChild.h"
#include "core/NodeUpdatable.h"

class Camera;
class Keyboard;
class Mouse;

// Moves its camera's parent with the arrow keys and turns the camera with the
// mouse. Hangs under the camera so that the camera's update steps it.
class CameraController : public virtual NodeUpdatable, public virtual NodeChild {
public:
    bool keysEnabled = true;
    bool mouseEnabled = true;
    Camera* camera;
    // GLFW key codes of the arrow keys: up, down, left, right.
    int forwardKey = 265;
    int backwardKey = 264;
    int leftKey = 263;
    int rightKey = 262;
    // World units per step while a key is down.
    float movementSpeed = 1.0f;
    // Degrees per unit of cursor movement.
    float mouseSpeed = 0.05f;
    Keyboard* keyboard;
    Mouse* mouse;
    double lastMouseX;
    double lastMouseY;

    explicit CameraController(Camera* camera);

    void update(Step* step) override;

private:
    void moveParent(Transform* parent);
    void turnCamera();
};
