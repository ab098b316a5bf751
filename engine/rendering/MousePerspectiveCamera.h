#pragma once

#include "rendering/PerspectiveCamera.h"

class CameraController;

// A perspective camera steered by the arrow keys and the mouse.
class MousePerspectiveCamera : public PerspectiveCamera {
public:
    // Owned by the camera's child transform, which deletes it with the camera.
    CameraController* controller;

    MousePerspectiveCamera();
};
